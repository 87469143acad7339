#pragma once

#include <QString>

namespace quorvel {

// An sRGB colour with opacity. The core layer draws nothing, so the palette is kept as plain numbers;
// the interface layer turns them into QColor.
struct ThemeColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    friend constexpr bool operator==(const ThemeColor &, const ThemeColor &) = default;
};

// The application's one dark palette with an amber accent.
namespace Theme {

constexpr ThemeColor white(double alpha)
{
    return {1, 1, 1, alpha};
}

// Colours of the text views and window layers.
inline constexpr ThemeColor nsText{0.961, 0.961, 0.949};
inline constexpr ThemeColor nsTail{0.557, 0.573, 0.6};
inline constexpr ThemeColor nsAccent{0.949, 0.757, 0.306};
inline constexpr ThemeColor nsBackground{0.055, 0.059, 0.067};
// The selection background of text views: the accent at this alpha.
inline constexpr double selectionAlpha = 0.32;
// The panel lays its background tint at this alpha over its translucent material.
inline constexpr double panelTintAlpha = 0.78;

// Colours of the views; those that name a text-view colour are that very colour.
inline constexpr ThemeColor text = nsText;
inline constexpr ThemeColor secondary{0.62, 0.64, 0.67};
inline constexpr ThemeColor accent = nsAccent;
inline constexpr ThemeColor error{1, 0.561, 0.518};
inline constexpr ThemeColor background = nsBackground;
inline constexpr ThemeColor separator = white(0.08);
inline constexpr ThemeColor fieldFill = white(0.06);
inline constexpr ThemeColor wellActive = white(0.12);
inline constexpr ThemeColor capsuleFill = white(0.09);
inline constexpr ThemeColor capsuleHover = white(0.14);
inline constexpr ThemeColor selectedFill = white(0.1);
inline constexpr ThemeColor hoverFill = white(0.05);
inline constexpr ThemeColor hairline = white(0.16);
inline constexpr ThemeColor rail = white(0.14);
inline constexpr ThemeColor railDot = white(0.25);

} // namespace Theme

// "m:ss" of a duration in seconds, rounded half away from zero; no hour field (3725 s is "62:05").
QString formatDuration(double seconds);

// "N слов" in the Russian plural form of N ("1 слово", "2 слова", "5 слов").
QString formatWordCount(qint64 count);

// The mask that fades a scrolling view out at its lower edge: opaque above, a linear fade over the
// last `height` points. The interface layer paints it; the numbers live here so they are the same
// everywhere.
struct BottomFadeMask {
    double height = 0;

    // The mask's opacity at `y` points from the top of a view `viewHeight` points high: 1 keeps the
    // content, 0 hides it.
    double opacityAt(double y, double viewHeight) const;
};

BottomFadeMask bottomFadeMask(double height);

} // namespace quorvel
