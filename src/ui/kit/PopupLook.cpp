/*
 * Paints the application's menus and tool tips and sizes menu items, using the theme's colours,
 * the interface font and the symbol set. paintSheet and paintToolTipSheet share one edged-sheet
 * painter and differ only in fill. menuItemSize and paintMenuItem lay an item out from the same
 * constants and the same leadingInset: padding, an optional check column, an optional icon column
 * with its gap, title, shortcut and chevron column. This keeps the width an item asks for in step
 * with where its parts are drawn. Both functions treat a separator that carries text as a section
 * heading.
 */
#include "ui/kit/PopupLook.h"

#include "core/theme/Theme.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace quorvel::ui::popup {

namespace {

// Sheet fills as RGB fractions; the tool tip's fill is a little lighter than the menu's.
constexpr ThemeColor menuSheet{0.118, 0.122, 0.133};
constexpr ThemeColor toolTipSheet{0.149, 0.153, 0.165};
constexpr double disabledOpacity = 0.4;
constexpr double selectionRadius = 5;

// Item layout in logical pixels, shared by menuItemSize and paintMenuItem; changing a column here
// moves both the measured width and the painted position.
constexpr int itemHeight = 26;
constexpr int headingHeight = 24;
constexpr int separatorHeight = 9;
constexpr int sidePadding = 8;
constexpr int checkColumn = 18;
constexpr int iconGap = 8;
constexpr int shortcutGap = 28;
constexpr int arrowColumn = 14;
constexpr double checkSize = 11;
constexpr double arrowSize = 9;

// A section heading reaches the style as a separator with text; a plain separator has none.
bool isHeading(const QStyleOptionMenuItem &option)
{
    return option.menuItemType == QStyleOptionMenuItem::Separator && !option.text.isEmpty();
}

void paintEdgedSheet(QPainter &painter, const QRectF &rect, bool rounded, const QColor &fill)
{
    painter.save();
    const QColor edge = toQColor(Theme::hairline);
    if (rounded) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Inset by half a pixel so the one-pixel stroke falls on whole pixels inside rect instead
        // of half outside it.
        shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), sheetRadius, sheetRadius);
        painter.fillPath(shape, fill);
        painter.strokePath(shape, QPen(edge, 1));
    } else {
        // Without a compositor the corners would show black: a square sheet, its edge a hairline.
        painter.fillRect(rect, fill);
        // The edge is four one-pixel bands on the aligned rectangle; the side bands skip the top
        // and bottom rows, which are already drawn, so a 100 x 40 rect gets sides 38 pixels tall.
        const QRect whole = rect.toAlignedRect();
        painter.fillRect(QRect(whole.left(), whole.top(), whole.width(), 1), edge);
        painter.fillRect(QRect(whole.left(), whole.bottom(), whole.width(), 1), edge);
        painter.fillRect(QRect(whole.left(), whole.top() + 1, 1, whole.height() - 2), edge);
        painter.fillRect(QRect(whole.right(), whole.top() + 1, 1, whole.height() - 2), edge);
    }
    painter.restore();
}

// The title's offset from the item's left edge; for a checkable menu with 16-px icons it is 8 + 18
// + 16 + 8 = 50.
int leadingInset(const QStyleOptionMenuItem &option)
{
    int inset = sidePadding + (option.menuHasCheckableItems ? checkColumn : 0);
    if (option.maxIconWidth > 0)
        inset += option.maxIconWidth + iconGap;
    return inset;
}

} // namespace

QColor sheetColor()
{
    return toQColor(menuSheet);
}

QColor toolTipColor()
{
    return toQColor(toolTipSheet);
}

void paintSheet(QPainter &painter, const QRectF &rect, bool rounded)
{
    paintEdgedSheet(painter, rect, rounded, toQColor(menuSheet));
}

void paintToolTipSheet(QPainter &painter, const QRectF &rect, bool rounded)
{
    paintEdgedSheet(painter, rect, rounded, toQColor(toolTipSheet));
}

QSize menuItemSize(const QStyleOptionMenuItem &option, QSize contents)
{
    // Separators ignore the check and icon columns: a plain one is at least both paddings (16)
    // wide and 9 tall, and a heading is its size-11 semibold text plus the paddings.
    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        if (!isHeading(option))
            return QSize(std::max(contents.width(), 2 * sidePadding), separatorHeight);
        const QFontMetrics metrics(uiFont(11, FontWeight::semibold));
        return QSize(2 * sidePadding + metrics.horizontalAdvance(option.text), headingHeight);
    }
    // The menu adds the shortcut column's width itself.
    const int width = leadingInset(option) + contents.width() + shortcutGap + arrowColumn + sidePadding;
    // For example, an inset of 50 and text 80 wide give 50 + 80 + 28 + 14 + 8 = 180; the height
    // stays 26 unless the text is taller than 18.
    return QSize(width, std::max(itemHeight, contents.height() + 8));
}

void paintMenuItem(QPainter &painter, const QStyleOptionMenuItem &option)
{
    const QRect rect = option.rect;
    // Every return path below restores the painter, so the caller gets its painter state back
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        if (isHeading(option)) {
            painter.setFont(uiFont(11, FontWeight::semibold));
            painter.setPen(toQColor(Theme::secondary));
            painter.drawText(rect.adjusted(sidePadding, 0, -sidePadding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             option.text);
        } else {
            // A one-pixel line at the item's vertical middle, inset by the side padding at both
            // ends.
            painter.fillRect(QRect(rect.left() + sidePadding, rect.center().y(), rect.width() - 2 * sidePadding, 1),
                             toQColor(Theme::separator));
        }
        painter.restore();
        return;
    }
    // Qt's empty area and margins get no paint, so the sheet shows through.
    if (option.menuItemType == QStyleOptionMenuItem::EmptyArea ||
        option.menuItemType == QStyleOptionMenuItem::Margin) {
        painter.restore();
        return;
    }

    const bool enabled = option.state & QStyle::State_Enabled;
    // A disabled item never gets the selection fill, even when Qt marks it selected.
    const bool selected = enabled && (option.state & QStyle::State_Selected);
    if (selected) {
        QPainterPath selection;
        selection.addRoundedRect(QRectF(rect), selectionRadius, selectionRadius);
        painter.fillPath(selection, toQColor(Theme::selectedFill));
    }
    // A disabled item dims every part (title, shortcut, check and icon) to 40 % of its opacity.
    const double opacity = enabled ? 1.0 : disabledOpacity;
    const QColor text = toQColor(Theme::text, opacity);
    const QColor secondary = toQColor(Theme::secondary, opacity);

    int x = rect.left() + sidePadding;
    // Every item of a checkable menu reserves the check column, so unchecked titles line up with
    // checked ones.
    if (option.menuHasCheckableItems) {
        if (option.checked)
            symbols::paint(painter, QRectF(x, rect.top(), checkColumn - 4, rect.height()), QStringLiteral("checkmark"),
                           checkSize, FontWeight::semibold, text);
        x += checkColumn;
    }
    // An icon is drawn at most 16 px square and centred vertically, but x advances by the menu's
    // widest icon so titles stay aligned.
    if (option.maxIconWidth > 0) {
        if (!option.icon.isNull()) {
            const int side = std::min(option.maxIconWidth, 16);
            const QRect iconRect(x, rect.top() + (rect.height() - side) / 2, side, side);
            const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
            painter.setOpacity(opacity);
            option.icon.paint(&painter, iconRect, Qt::AlignCenter, mode);
            painter.setOpacity(1);
        }
        x += option.maxIconWidth + iconGap;
    }

    // Qt passes the shortcut after a tab in the item's text; "Copy\tCtrl+C" splits into the title
    // "Copy" and the shortcut "Ctrl+C".
    const int tab = option.text.indexOf(u'\t');
    const QString title = tab < 0 ? option.text : option.text.left(tab);
    const QString shortcut = tab < 0 ? QString() : option.text.mid(tab + 1);
    // Title and shortcut share one rectangle that ends before the chevron column; the shortcut is
    // right-aligned inside it.
    const int right = rect.right() - sidePadding - arrowColumn;
    painter.setFont(option.font);
    painter.setPen(text);
    const QRect titleRect(x, rect.top(), right - x, rect.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextHideMnemonic,
                     title);
    if (!shortcut.isEmpty()) {
        painter.setPen(secondary);
        painter.drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter, shortcut);
    }
    // Only submenus get the chevron, drawn in the column kept free at the right edge and shifted 2
    // px right.
    if (option.menuItemType == QStyleOptionMenuItem::SubMenu)
        symbols::paint(painter, QRectF(rect.right() - sidePadding - arrowColumn + 2, rect.top(), arrowColumn, rect.height()),
                       QStringLiteral("chevron.right"), arrowSize, FontWeight::semibold, secondary);
    painter.restore();
}

} // namespace quorvel::ui::popup
