/*
 * Draws one selectable row of the settings' topic column as a custom-painted button: a rounded
 * fill, a symbol in a fixed frame and an elided title. The three static colour functions turn
 * selected, quiet, hover and enabled state into theme colours, and paintEvent combines them with
 * the disabled opacity. A selection change repaints and notifies assistive technologies, which see
 * the row through ColumnRowAccessible, installed when a row is constructed.
 */
#include "ui/settings/ColumnRow.h"

#include "ui/controls/ControlStyle.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/ColumnRowAccessible.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel::ui {

namespace {

constexpr double paddingX = 10;
constexpr double paddingY = 7;
constexpr double spacing = 9;
constexpr double iconFrame = 18;
constexpr double symbolSize = 12.5;
constexpr double titleSize = 13;
constexpr double dimTitleOpacity = 0.82;

} // namespace

ColumnRow::ColumnRow(const QString &symbol, const QString &title, bool selected, bool quiet,
                     std::function<void()> action, QWidget *parent)
    : PlainButton(parent), m_symbol(symbol), m_title(title), m_selected(selected), m_quiet(quiet)
{
    // Called from the constructor so the accessibility factory exists before any row is queried;
    // install registers it only once.
    ColumnRowAccessible::install();
    setText(title);
    setAccessibleName(title);
    setFont(uiFont(titleSize));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An empty action is allowed; the click then does nothing.
    connect(this, &PlainButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    // The fill and colours depend on hover, so each hover change must schedule a repaint.
    connect(this, &PlainButton::hoverChanged, this, [this] { update(); });
}

void ColumnRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
    // Only the selected flag is reported as changed, so assistive technologies re-read it from
    // ColumnRowAccessible::state.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

ThemeColor ColumnRow::iconColour(bool selected, bool quiet, bool hover)
{
    // A quiet row's icon brightens only under the pointer; a normal row's icon stays secondary
    // until selected.
    if (selected || (quiet && hover))
        return Theme::text;
    return Theme::secondary;
}

ThemeColor ColumnRow::titleColour(bool selected, bool quiet, bool hover)
{
    if (selected)
        return Theme::text;
    // A quiet row's title stays secondary until hovered; any other unselected row uses the text
    // colour at 0.82 of its alpha.
    if (quiet && !hover)
        return Theme::secondary;
    ThemeColor dim = Theme::text;
    dim.alpha *= dimTitleOpacity;
    return dim;
}

ThemeColor ColumnRow::fillColour(bool selected, bool hover, bool enabled)
{
    if (selected)
        return Theme::selectedFill;
    if (hover && enabled)
        return Theme::hoverFill;
    return ThemeColor{0, 0, 0, 0};
}

QSize ColumnRow::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Height is the taller of the text line and the symbol box plus 7 px above and below; width
    // fits the padding, the 18 px icon frame, the 9 px gap and the full title.
    const double height = std::max(metrics.height(), symbols::boxSize(symbolSize)) + 2 * paddingY;
    const double width = 2 * paddingX + iconFrame + spacing + metrics.horizontalAdvance(m_title);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize ColumnRow::minimumSizeHint() const
{
    // The minimum width keeps only the padding and icon frame, so the title can be elided down to
    // nothing.
    return QSize(int(2 * paddingX + iconFrame), sizeHint().height());
}

void ColumnRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // Hover counts only while enabled, so a disabled row gets neither the hover fill nor the hover
    // colours.
    const bool hover = isHovered() && enabled;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, toQColor(fillColour(m_selected, hover, enabled)));

    // The fill is painted before this opacity change, so only the symbol and title are dimmed; the
    // reset afterwards draws the focus ring at full opacity.
    painter.setOpacity(enabled ? 1.0 : style::disabledOpacity);
    const QRectF icon(paddingX, 0, iconFrame, height());
    symbols::paint(painter, icon, m_symbol, symbolSize, FontWeight::medium,
                   toQColor(iconColour(m_selected, m_quiet, hover)));
    painter.setFont(font());
    painter.setPen(toQColor(titleColour(m_selected, m_quiet, hover)));
    const QRectF title(icon.right() + spacing, 0, width() - icon.right() - spacing - paddingX, height());
    const QFontMetricsF metrics(font());
    painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(m_title, Qt::ElideRight, title.width()));
    painter.setOpacity(1);
    paintFocusRing(painter, shape);
}

} // namespace quorvel::ui
