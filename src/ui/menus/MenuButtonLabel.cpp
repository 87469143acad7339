/*
 * A widget that shows an optional symbol followed by optional text on a transparent background and
 * sizes itself to them. Both setters ignore a value equal to the current one; any other value goes
 * through changed, which refreshes the layout, resizes to sizeHint, repaints and emits
 * contentChanged. sizeHint, narrowestWidth and shownText all measure with symbolBox and textWidth.
 * When the widget is narrower than its hint, paintEvent draws the text elided to whatever room the
 * symbol leaves.
 */
#include "ui/menus/MenuButtonLabel.h"

#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

MenuButtonLabel::MenuButtonLabel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void MenuButtonLabel::setSymbol(std::optional<Symbol> symbol)
{
    // Compared field by field, so an equal value triggers no layout, repaint or signal.
    const bool same = symbol.has_value() == m_symbol.has_value() &&
                      (!symbol || (symbol->name == m_symbol->name && symbol->pixels == m_symbol->pixels &&
                                   symbol->weight == m_symbol->weight && symbol->color == m_symbol->color));
    if (same)
        return;
    m_symbol = std::move(symbol);
    changed();
}

void MenuButtonLabel::setText(std::optional<Text> text)
{
    const bool same =
        text.has_value() == m_text.has_value() &&
        (!text || (text->text == m_text->text && text->font == m_text->font && text->color == m_text->color));
    if (same)
        return;
    m_text = std::move(text);
    // The text also serves as the accessible name, which is cleared when there is no text.
    setAccessibleName(m_text ? m_text->text : QString());
    changed();
}

void MenuButtonLabel::changed()
{
    updateGeometry();
    resize(sizeHint());
    update();
    emit contentChanged();
}

double MenuButtonLabel::symbolBox() const
{
    // A symbol name the set does not draw takes no room, as if there were no symbol.
    return m_symbol && symbols::exists(m_symbol->name) ? symbols::boxSize(m_symbol->pixels) : 0;
}

double MenuButtonLabel::textWidth() const
{
    return m_text ? QFontMetricsF(m_text->font).horizontalAdvance(m_text->text) : 0;
}

QSize MenuButtonLabel::sizeHint() const
{
    const double box = symbolBox();
    const double text = textWidth();
    // The spacing counts only when a symbol and text are both present.
    const double width = box + text + (box > 0 && text > 0 ? spacing : 0);
    const double height = std::max(box, m_text ? QFontMetricsF(m_text->font).height() : 0.0);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

int MenuButtonLabel::narrowestWidth() const
{
    const double box = symbolBox();
    if (!m_text)
        return int(std::ceil(box));
    // The narrowest width that still shows something: the symbol, the spacing and a single
    // ellipsis.
    const double ellipsis = QFontMetricsF(m_text->font).horizontalAdvance(QStringLiteral("…"));
    return int(std::ceil(box + (box > 0 ? spacing : 0) + ellipsis));
}

QString MenuButtonLabel::shownText() const
{
    if (!m_text)
        return {};
    const double box = symbolBox();
    const double room = width() - (box > 0 ? box + spacing : 0);
    // Half a pixel of slack stops the text from being elided when only the rounding up in sizeHint
    // made the room look too small.
    if (textWidth() <= room + 0.5)
        return m_text->text;
    return QFontMetricsF(m_text->font).elidedText(m_text->text, Qt::ElideRight, std::max(room, 0.0));
}

void MenuButtonLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    const double box = symbolBox();
    // The symbol is centred vertically in its box, and the text starts after the box and the
    // spacing.
    if (box > 0) {
        symbols::paint(painter, QRectF(x, (height() - box) / 2.0, box, box), m_symbol->name, m_symbol->pixels,
                       m_symbol->weight, toQColor(m_symbol->color));
        x += box + spacing;
    }
    if (m_text) {
        painter.setFont(m_text->font);
        painter.setPen(toQColor(m_text->color));
        painter.drawText(QRectF(x, 0, std::max(width() - x, 0.0), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         shownText());
    }
}

} // namespace quorvel::ui
