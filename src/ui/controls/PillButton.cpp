/*
 * Draws a capsule button whose fill and text colour blend between the plain and highlighted styles
 * by an animated value, and whose symbol cross-fades when it is replaced. Setters store the new
 * state and start a transition. The transitions' callbacks repaint, so paintEvent reads their
 * current values on each frame. sizeHint and paintEvent measure the content the same way: the
 * title, plus the symbol box and spacing when the kit has the symbol, so the drawn row fits the
 * hinted width.
 */
#include "ui/controls/PillButton.h"

#include "ui/controls/ControlStyle.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel::ui {

namespace {

// The radius is half the height, so the ends are full semicircles; a 24-high rect gets radius 12.
QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    return path;
}

} // namespace

PillButton::PillButton(const QString &title, std::optional<QString> symbol, bool highlighted, int height,
                       QWidget *parent)
    : PlainButton(parent), m_symbol(std::move(symbol)), m_highlighted(highlighted), m_height(height),
      m_highlight(
          highlighted ? 1 : 0, [this](double) { update(); }, this),
      m_symbolFade(
          1, [this](double) { update(); }, this)
{
    setText(title);
    setFont(uiFont(titleSize, FontWeight::medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillButton::setTitle(const QString &title)
{
    if (title == text())
        return;
    setText(title);
    updateGeometry();
    update();
}

void PillButton::setSymbol(std::optional<QString> symbol)
{
    if (symbol == m_symbol)
        return;
    m_previousSymbol = m_symbol;
    m_symbol = std::move(symbol);
    // Restarting from 0 makes paintEvent blend from the previous symbol to the new one, even when
    // an earlier fade was still running.
    m_symbolFade.jumpTo(0);
    m_symbolFade.animateTo(1, motion().highlight);
    // A new symbol can change the width: going from none to a known symbol adds the box and 5 px.
    updateGeometry();
}

void PillButton::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    m_highlight.animateTo(highlighted ? 1 : 0, motion().highlight);
}

ThemeColor PillButton::fillColor() const
{
    return style::capsuleFill(m_highlighted, isHovered(), isEnabled(), isDown());
}

ThemeColor PillButton::foregroundColor() const
{
    return style::pillForeground(m_highlighted, isEnabled());
}

QSize PillButton::sizeHint() const
{
    // For example, a 40 px title without a symbol hints 22 + 40 = 62, rounded up. An unknown
    // symbol name adds nothing.
    double width = 2 * horizontalPadding + QFontMetricsF(font()).horizontalAdvance(text());
    if (m_symbol && symbols::exists(*m_symbol))
        width += symbols::boxSize(symbolSize) + spacing;
    return QSize(int(std::ceil(width)), m_height);
}

bool PillButton::hitButton(const QPoint &pos) const
{
    // Presses in the corners outside the rounded ends do not count as hits.
    return capsule(QRectF(rect())).contains(QPointF(pos));
}

void PillButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    // The button repaints on enabling or disabling, since both its colours depend on isEnabled.
    PlainButton::changeEvent(event);
}

QPixmap PillButton::symbolImage(const std::optional<QString> &symbol, const QColor &color) const
{
    if (!symbol)
        return {};
    return symbols::pixmap(*symbol, symbolSize, FontWeight::semibold, color, devicePixelRatioF());
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_highlight.value();
    const bool enabled = isEnabled();
    const bool hover = isHovered();
    const bool pressed = isDown();
    // Both ends of the blend use the live hover, enabled and pressed state, so only the highlight
    // part animates.
    const QColor fill = mix(toQColor(style::capsuleFill(false, hover, enabled, pressed)),
                            toQColor(style::capsuleFill(true, hover, enabled, pressed)), t);
    const QColor foreground =
        mix(toQColor(style::pillForeground(false, enabled)), toQColor(style::pillForeground(true, enabled)), t);

    // The capsule keeps m_height and is centred vertically when the widget is taller; a 30-high
    // widget with height 24 draws from y 3.
    const QRectF bounds(0, (height() - m_height) / 2.0, width(), m_height);
    const QPainterPath shape = capsule(bounds);
    painter.fillPath(shape, fill);

    const QFontMetricsF metrics(font());
    const double titleWidth = metrics.horizontalAdvance(text());
    const double box = symbols::boxSize(symbolSize);
    const bool hasSymbol = m_symbol && symbols::exists(*m_symbol);
    const double contentWidth = titleWidth + (hasSymbol ? box + spacing : 0);
    // The symbol and title are centred together as one row.
    double x = (width() - contentWidth) / 2;
    if (hasSymbol) {
        const QRectF symbolRect = symbols::snappedBox(QRectF(x, bounds.center().y() - box / 2, box, box), symbolSize,
                                                      painter.deviceTransform());
        paintCrossFade(painter, symbolRect, symbolImage(m_previousSymbol, foreground),
                       symbolImage(m_symbol, foreground), m_symbolFade.value());
        x += box + spacing;
    }
    painter.setPen(foreground);
    painter.setFont(font());
    // Shifting by half of ascent minus descent centres the glyphs: ascent 12 and descent 3 put the
    // baseline 4.5 below the centre.
    const double baseline = bounds.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(x, baseline), text());
    // The ring is inset by 0.75, half of the ring's 1.5 px pen, so the stroke stays inside the
    // capsule.
    paintFocusRing(painter, capsule(bounds.adjusted(0.75, 0.75, -0.75, -0.75)));
}

} // namespace quorvel::ui
