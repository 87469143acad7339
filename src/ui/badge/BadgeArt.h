#pragma once

#include "core/theme/Theme.h"
#include "engine/badge/BadgeState.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace quorvel {

// The drawing of the badge's parts, in the window's logical pixels.
namespace badge_art {

inline constexpr double discSize = 26;
inline constexpr double spacing = 6;
inline constexpr double pillHeight = 22;
inline constexpr double pillPadding = 8;
inline constexpr double fillAlpha = 0.86;

QColor color(const ThemeColor &color, double alphaFactor = 1);

// The pill's title font: the interface font at 11.5 px, semibold.
QFont pillFont(const QFont &base);

// The pill's rectangle for a title, left-aligned after the disc, within `width`.
QRectF pillRect(const QString &title, const QFont &font, double width);

// The disc with its symbol. `pulse` scales the recording dot (0.7 to 1), `spin` turns the arc (degrees).
void paintDisc(QPainter &painter, BadgeState::Kind kind, double pulse, double spin, bool shadow);
// The pill with its title at an opacity.
void paintPill(QPainter &painter, const QString &title, const QFont &font, double width, double opacity, bool shadow);

// The recording dot's scale `ms` after it came on screen: 0.7 to 1 and back, eased, 0.9 s each way.
double pulseAt(qint64 ms);
// The processing arc's angle `ms` after it came on screen: one full turn every 0.8 s.
double spinAt(qint64 ms);

} // namespace badge_art
} // namespace quorvel
