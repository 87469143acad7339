/*
 * Formats durations and word counts for display and computes the opacity of the bottom fade mask.
 */
#include "core/theme/Theme.h"

#include "base/Localization.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

QString formatDuration(double seconds)
{
    // std::llround rounds halves away from zero: 59.5 s shows as 1:00.
    const long long whole = std::llround(seconds);
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

QString formatWordCount(qint64 count)
{
    return localized(u"%lld слов", count);
}

double BottomFadeMask::opacityAt(double y, double viewHeight) const
{
    const double fade = std::clamp(height, 0.0, viewHeight);
    const double fadeTop = viewHeight - fade;
    // Example: a height of 20 in a view 100 high starts the fade at 80, so y 90 gives 0.5. A fade
    // taller than the view is limited to the view's height.
    if (fade <= 0 || y <= fadeTop)
        return 1.0;
    return std::clamp(1.0 - (y - fadeTop) / fade, 0.0, 1.0);
}

BottomFadeMask bottomFadeMask(double height)
{
    return BottomFadeMask{height};
}

} // namespace quorvel
