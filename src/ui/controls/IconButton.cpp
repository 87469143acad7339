/*
 * Draws icon buttons on top of PlainButton. Symbol, help and active state are fields, colours come
 * from the style functions on each paint, and the square is always the size hint, centred in
 * whatever geometry the layout gives. CopyIcon drives those setters from its own copied flag and
 * owner help through refresh.
 */
#include "ui/controls/IconButton.h"

#include "base/Localization.h"
#include "ui/controls/ControlStyle.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel::ui {

IconButton::IconButton(const QString &symbol, const QString &help, bool active, QWidget *parent)
    : PlainButton(parent), m_symbol(symbol), m_active(active)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Going through setHelp makes the tooltip and accessible name match from the start.
    setHelp(help);
}

void IconButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void IconButton::setHelp(const QString &help)
{
    m_help = help;
    setToolTip(help);
    setAccessibleName(help);
}

void IconButton::setActive(bool active)
{
    m_active = active;
    update();
}

ThemeColor IconButton::fillColor() const
{
    // Hover counts only while enabled, so a disabled button never shows the hover fill.
    return style::iconButtonFill(m_active, isHovered() && isEnabled(), isDown());
}

ThemeColor IconButton::foregroundColor() const
{
    return style::iconButtonForeground(m_active, isEnabled());
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF frame = sizeHint();
    // In a 30 x 28 widget the 26 x 24 square starts at (2, 2), so extra room becomes an even
    // margin.
    const QRectF square(QPointF((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame);
    QPainterPath shape;
    shape.addRoundedRect(square, cornerRadius, cornerRadius);
    painter.fillPath(shape, toQColor(fillColor()));
    symbols::paint(painter, square, m_symbol, symbolSize, FontWeight::medium, toQColor(foregroundColor()));
    paintFocusRing(painter, shape);
}

CopyIcon::CopyIcon(const QString &help, bool copied, QWidget *parent)
    : IconButton(QString(), help, copied, parent), m_ownHelp(help), m_copied(copied)
{
    refresh();
}

void CopyIcon::setCopied(bool copied)
{
    m_copied = copied;
    refresh();
}

// Kept apart from the base's help, which refresh overwrites while copied, so it returns when
// copied is cleared.
void CopyIcon::setOwnHelp(const QString &help)
{
    m_ownHelp = help;
    refresh();
}

void CopyIcon::refresh()
{
    setActive(m_copied);
    setSymbol(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    setHelp(m_copied ? localized(u"Скопировано") : m_ownHelp);
}

} // namespace quorvel::ui
