/*
 * A QProxyStyle over Fusion that takes over popups and line edits. polish makes menus and tool
 * tips translucent, when the process-wide flag allows it, before their native window exists, and
 * turns on hover for line edits so that the field's hover fill can show. Menus and tool tips are
 * drawn through PopupLook with their frames, margins and masks suppressed. Framed line edits are
 * painted and sized through FieldLook with their text inset, while frameless ones paint no panel
 * at all. Everything else falls through to Fusion.
 */
#include "ui/kit/InterfaceStyle.h"

#include "ui/kit/FieldLook.h"
#include "ui/kit/PopupLook.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace quorvel::ui {

namespace {

// Shared by every InterfaceStyle instance; it is read at polish and on each popup paint.
bool translucent = false;

bool isToolTip(const QWidget *widget)
{
    // Qt's tool tip widget class is private, so it is recognised by its class name.
    return widget && widget->inherits("QTipLabel");
}

bool isPopupSheet(const QWidget *widget)
{
    return qobject_cast<const QMenu *>(widget) || isToolTip(widget);
}

// A line edit with a frame gets the field look; one without draws nothing of its own (its owner does).
bool hasFieldLook(const QStyleOption *option)
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    return frame && frame->lineWidth > 0;
}

} // namespace

InterfaceStyle::InterfaceStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void InterfaceStyle::setTranslucentPopups(bool value)
{
    translucent = value;
}

bool InterfaceStyle::translucentPopups()
{
    return translucent;
}

void InterfaceStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // The translucency attribute is set only while the native window does not yet exist; popups
    // that are already created are left unchanged.
    if (isPopupSheet(widget) && translucent && !widget->testAttribute(Qt::WA_WState_Created))
        widget->setAttribute(Qt::WA_TranslucentBackground);
    // Without WA_Hover a line edit gets no State_MouseOver and no repaint on enter and leave, so
    // the hover fill would never show.
    if (qobject_cast<QLineEdit *>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

void InterfaceStyle::unpolish(QWidget *widget)
{
    QProxyStyle::unpolish(widget);
}

int InterfaceStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_TextCursorWidth:
        // A zero-width caret hides Qt's own caret on line edits that set the property.
        if (widget && widget->property(ownCaretProperty).toBool())
            return 0;
        break;
    case PM_MenuPanelWidth:
        // A panel width of 1 plus margins of sheetMargin - 1 keeps the items sheetMargin in from
        // the menu's edge.
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return popup::sheetMargin - 1;
    case PM_SubMenuOverlap:
        // A negative overlap places a submenu that far off its parent menu instead of over it.
        return -popup::sheetMargin;
    case PM_ToolTipLabelFrameWidth:
        return 5;
    case PM_SmallIconSize:
        if (qobject_cast<const QMenu *>(widget))
            return 16;
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int InterfaceStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ToolTipLabel_Opacity:
        // Keeps tool tip windows fully opaque as a whole; any translucency comes only from the
        // painted sheet.
        return 255;
    case SH_Menu_Mask:
    case SH_ToolTip_Mask:
        // With no window mask for menus and tool tips, their shape comes only from what the sheet
        // painting draws.
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void InterfaceStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    switch (element) {
    case PE_PanelMenu:
        popup::paintSheet(*painter, QRectF(option->rect), translucent);
        return;
    case PE_FrameMenu:
        // No menu frame is drawn; the sheet painted for PE_PanelMenu is the menu's whole
        // background.
        return;
    case PE_PanelTipLabel:
        popup::paintToolTipSheet(*painter, QRectF(option->rect), translucent);
        return;
    case PE_PanelLineEdit:
        if (!hasFieldLook(option))
            return;
        // The option's state flags map directly onto the field's three flags.
        field::paint(*painter, QRectF(option->rect),
                     {.enabled = bool(option->state & State_Enabled),
                      .hover = bool(option->state & State_MouseOver),
                      .focused = bool(option->state & State_HasFocus)});
        return;
    case PE_FrameLineEdit:
        // The field look has no separate frame; its panel is its whole drawing.
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void InterfaceStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    switch (element) {
    case CE_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option))
            popup::paintMenuItem(*painter, *item);
        return;
    case CE_MenuEmptyArea:
    case CE_MenuHMargin:
    case CE_MenuVMargin:
        // The empty area and the margins draw nothing, so the sheet behind them shows through.
        return;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

QSize InterfaceStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                                       const QWidget *widget) const
{
    switch (type) {
    case CT_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option))
            return popup::menuItemSize(*item, contents);
        break;
    case CT_LineEdit:
        if (hasFieldLook(option)) {
            QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
            // At least field::height (28) tall: contents 18 px high give 28, and contents 22 px
            // high give 30.
            size.setHeight(std::max(field::height, contents.height() + 8));
            return size;
        }
        break;
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

QRect InterfaceStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    // The field's text stands 9 px in from its sides (the line edit adds 2 of its own).
    if (element == SE_LineEditContents && hasFieldLook(option))
        return option->rect.adjusted(field::textInset - 2, 0, -(field::textInset - 2), 0);
    return QProxyStyle::subElementRect(element, option, widget);
}

} // namespace quorvel::ui
