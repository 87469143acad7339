#include "ui/kit/InterfaceStyle.h"

#include <QStyleFactory>
#include <QWidget>

namespace quorvel::ui {

InterfaceStyle::InterfaceStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int InterfaceStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_TextCursorWidth && widget && widget->property(ownCaretProperty).toBool())
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace quorvel::ui
