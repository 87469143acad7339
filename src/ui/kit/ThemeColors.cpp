/*
 * Converts theme colours, given as component fractions, into QColor, and blends two colours
 * linearly for transitions.
 */
#include "ui/kit/ThemeColors.h"

namespace quorvel::ui {

QColor toQColor(const ThemeColor &color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha));
}

QColor toQColor(const ThemeColor &color, double opacity)
{
    // Only alpha is scaled: alpha 0.5 at opacity 0.4 gives 0.2.
    return toQColor(ThemeColor{color.red, color.green, color.blue, color.alpha * opacity});
}

QColor mix(const QColor &from, const QColor &to, double progress)
{
    // Each component moves in a straight line, so progress 0 gives `from` and 1 gives `to`.
    const auto along = [progress](float a, float b) { return a + (b - a) * float(progress); };
    return QColor::fromRgbF(along(from.redF(), to.redF()), along(from.greenF(), to.greenF()),
                            along(from.blueF(), to.blueF()), along(from.alphaF(), to.alphaF()));
}

} // namespace quorvel::ui
