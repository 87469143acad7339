/*
 * Paints the current choice and the chevrons over WellFrame's hover-lit well, and opens a freshly
 * built menu on a click or a key. The look, field or compact, fixes the font, padding, spacing,
 * minimum height and corner radius at construction. idealWidth feeds both sizeHint and the field's
 * maximum width, so a title change recomputes both. The button keeps a left press for itself and
 * turns a release inside it into openMenu. The well then stays pressed until the menu hides.
 */
#include "ui/controls/SettingsMenuButton.h"

#include "ui/controls/ControlStyle.h"
#include "ui/controls/MenuItems.h"
#include "ui/kit/AccessibleRole.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

constexpr double chevronSize = 9;
constexpr double focusRingOpacity = 0.7;

} // namespace

SettingsMenuButton::SettingsMenuButton(const QString &title, bool isField, std::function<QMenu *()> items,
                                       QWidget *parent)
    : WellFrame(isField ? 7 : 6, parent), m_field(isField),
      m_text(isField ? ExactText(12.5) : ExactText(12, FontWeight::medium)), m_items(std::move(items))
{
    setFont(isField ? uiFont(12.5) : uiFont(12, FontWeight::medium));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(isField ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::ComboBox);
    setTitle(title);
}

void SettingsMenuButton::setTitle(const QString &title)
{
    m_title = title;
    // The title is the menu's value; its name comes from its row's label.
    setAccessibleValue(this, title);
    // Field look: as wide as offered, up to 260 or, for a longer title, up to the title's whole width.
    if (m_field)
        setMaximumWidth(std::max(fieldMaxWidth, idealWidth()));
    updateGeometry();
    update();
}

double SettingsMenuButton::padding() const
{
    return m_field ? 9 : 10;
}

double SettingsMenuButton::spacing() const
{
    return m_field ? 8 : 6;
}

int SettingsMenuButton::minimumHeight() const
{
    return m_field ? 28 : 26;
}

int SettingsMenuButton::idealWidth() const
{
    // For example, a field with a 100 px title needs 18 + 100 + 8 plus the chevron box, rounded
    // up.
    return int(std::ceil(2 * padding() + m_text.width(m_title) + spacing() + symbols::boxSize(chevronSize)));
}

QSize SettingsMenuButton::sizeHint() const
{
    int width = idealWidth();
    if (m_field)
        width = std::min(width, fieldMaxWidth);
    else
        width = std::max(width, compactMinWidth);
    // The height never drops below the look's minimum, but it grows when the text is taller.
    const double height = std::max<double>(minimumHeight(), m_text.height());
    return QSize(width, int(std::ceil(height)));
}

QSize SettingsMenuButton::minimumSizeHint() const
{
    if (!m_field)
        return sizeHint();
    // A field can shrink to its padding, spacing and chevrons plus 24 px of text; paintEvent then
    // elides the title.
    return QSize(int(2 * padding() + spacing() + symbols::boxSize(chevronSize)) + 24, sizeHint().height());
}

void SettingsMenuButton::paintEvent(QPaintEvent *event)
{
    WellFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double box = symbols::boxSize(chevronSize);
    // This is the room left for text once the padding, spacing and chevrons are taken; a longer
    // title is elided to fit it.
    const double available = width() - 2 * padding() - spacing() - box;
    const QString shown = m_text.elided(m_title, available);
    const double textWidth = m_text.width(shown);
    // Compact: the row is centred in the control; field: text at the leading edge, chevrons trailing.
    const double rowWidth = textWidth + spacing() + box;
    // For example, a compact control 120 wide with 60 px of text, spacing 6 and a 10 px box has a
    // row of 76, text at 22 and chevrons at 88.
    const double x = m_field ? padding() : (width() - rowWidth) / 2;
    const double chevronX = m_field ? width() - padding() - box : x + textWidth + spacing();
    painter.setPen(toQColor(style::menuTitle(isEnabled())));
    const double baseline = height() / 2.0 + (m_text.ascent() - m_text.descent()) / 2;
    m_text.draw(painter, QPointF(x, baseline), shown);
    symbols::paint(painter, QRectF(chevronX, (height() - box) / 2, box, box), QStringLiteral("chevron.up.chevron.down"),
                   chevronSize, FontWeight::semibold, toQColor(style::menuChevrons(isEnabled())));
    if (m_keyboardFocus && hasFocus()) {
        QPainterPath ring;
        const double radius = m_field ? 7 : 6;
        ring.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
        painter.strokePath(ring, QPen(toQColor(Theme::accent, focusRingOpacity), 1.5));
    }
}

void SettingsMenuButton::mousePressEvent(QMouseEvent *event)
{
    // The press is the button's own: passed on to the panel it would start moving the window, and the
    // window manager would then take the release the menu opens on.
    if (event->button() == Qt::LeftButton && isEnabled()) {
        setPressed(true);
        event->accept();
        return;
    }
    WellFrame::mousePressEvent(event);
}

void SettingsMenuButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setPressed(false);
    // The menu opens only when the button is released inside the control while enabled, so
    // dragging off the control cancels it.
    if (rect().contains(event->position().toPoint()) && isEnabled())
        openMenu();
}

void SettingsMenuButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Down opens the menu too, as on a combo box; other keys go to the frame.
    case Qt::Key_Down:
        openMenu();
        return;
    default:
        WellFrame::keyPressEvent(event);
    }
}

void SettingsMenuButton::focusInEvent(QFocusEvent *event)
{
    // Only Tab or Backtab show the ring here; a shortcut does not, unlike in PlainButton.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    WellFrame::focusInEvent(event);
}

void SettingsMenuButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    update();
    WellFrame::focusOutEvent(event);
}

void SettingsMenuButton::openMenu()
{
    // The menu opens 4 px below the control and is at least as wide as the control. popUpFreshMenu
    // returns at once, so this does not wait for a choice.
    QMenu *menu = popUpFreshMenu(m_items, mapToGlobal(QPoint(0, height() + 4)), width());
    if (!menu)
        return;
    // Held down while its menu is open.
    setPressed(true);
    // The well is released when the menu hides, whether the user picks an item or dismisses the
    // menu. The connection ends with the menu, which deletes itself.
    connect(menu, &QMenu::aboutToHide, this, [this] { setPressed(false); });
    emit menuOpened(menu);
}

} // namespace quorvel::ui
