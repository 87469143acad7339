/*
 * Builds the application's palettes from theme colours and installs them together with the style
 * and fonts. darkPalette fills every colour group with the same surfaces, and setTextRoles then
 * sets the text roles so that only the Disabled group dims them. menuPalette starts from
 * darkPalette and swaps the surface roles for the popup sheet colour. applyDarkTheme sets the
 * style first, then the palettes (the menu palette by class name), the tool tip palette and the
 * fonts.
 */
#include "ui/kit/DarkTheme.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/InterfaceStyle.h"
#include "ui/kit/PopupLook.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QToolTip>

namespace quorvel::ui {

namespace {

constexpr double disabledOpacity = 0.4;

// Sets a role in the Active and Inactive groups only; the Disabled group is left to the caller.
void setBoth(QPalette &palette, QPalette::ColorRole role, const QColor &color)
{
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

void setTextRoles(QPalette &palette, const QColor &text)
{
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText}) {
        setBoth(palette, role, text);
        QColor dim = text;
        // Multiplies the colour's existing alpha, so an opaque text colour gets alpha 0.4 and a
        // text already at alpha 0.8 gets 0.32.
        dim.setAlphaF(text.alphaF() * float(disabledOpacity));
        palette.setColor(QPalette::Disabled, role, dim);
    }
}

} // namespace

QPalette darkPalette()
{
    QPalette palette;
    const QColor background = toQColor(Theme::background);
    // All three groups get the same surfaces, so disabled widgets differ from enabled ones only in
    // the text roles set afterwards.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Base, toQColor(Theme::fieldFill));
        palette.setColor(group, QPalette::AlternateBase, toQColor(Theme::hoverFill));
        palette.setColor(group, QPalette::Button, toQColor(Theme::capsuleFill));
        palette.setColor(group, QPalette::Light, toQColor(Theme::hairline));
        palette.setColor(group, QPalette::Midlight, toQColor(Theme::separator));
        palette.setColor(group, QPalette::Mid, toQColor(Theme::separator));
        palette.setColor(group, QPalette::Dark, background.darker(140));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 160));
        palette.setColor(group, QPalette::Highlight, toQColor(Theme::accent, Theme::selectionAlpha));
        palette.setColor(group, QPalette::HighlightedText, toQColor(Theme::nsText));
        palette.setColor(group, QPalette::PlaceholderText, toQColor(Theme::secondary));
        palette.setColor(group, QPalette::Link, toQColor(Theme::accent));
        palette.setColor(group, QPalette::LinkVisited, toQColor(Theme::accent));
        palette.setColor(group, QPalette::ToolTipBase, popup::toolTipColor());
        palette.setColor(group, QPalette::ToolTipText, toQColor(Theme::text));
    }
    // Must follow the loop: the loop does not set these text roles, and this call gives them their
    // dimmed Disabled colours.
    setTextRoles(palette, toQColor(Theme::text));
    return palette;
}

QPalette menuPalette()
{
    QPalette palette = darkPalette();
    const QColor sheet = popup::sheetColor();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, sheet);
        palette.setColor(group, QPalette::Base, sheet);
        palette.setColor(group, QPalette::Button, sheet);
        palette.setColor(group, QPalette::Highlight, toQColor(Theme::accent, Theme::selectionAlpha));
    }
    return palette;
}

void applyDarkTheme()
{
    QApplication::setStyle(new InterfaceStyle);
    QApplication::setPalette(darkPalette());
    // The class-name overload applies this palette to QMenu and its subclasses in place of the
    // application palette.
    QApplication::setPalette(menuPalette(), "QMenu");
    // Tool tips keep a palette of their own, so the dark palette is set on them separately.
    QToolTip::setPalette(darkPalette());
    installApplicationFont();
    QToolTip::setFont(uiFont(12));
}

} // namespace quorvel::ui
