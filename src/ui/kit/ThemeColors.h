#pragma once

#include "core/theme/Theme.h"

#include <QColor>

namespace quorvel::ui {

// The palette's colour as Qt draws it, its opacity kept exactly (white at 0.08 stays 0.08).
QColor toQColor(const ThemeColor &color);

// The same colour at `opacity` times its own opacity, the way a view drawn at reduced opacity shows.
QColor toQColor(const ThemeColor &color, double opacity);

// The colour `progress` of the way from `from` to `to` (components and opacity alike), for transitions.
QColor mix(const QColor &from, const QColor &to, double progress);

} // namespace quorvel::ui
