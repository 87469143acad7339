/*
 * Chooses and posts the paste keystroke. The key is whichever one produces "v" in the current
 * layout. The modifiers are Control alone for most windows, and Control with Shift when the front
 * window's class is one of the listed terminal emulators.
 */
#include "engine/insertion/PasteKeystroke.h"

#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "platform/CarbonModifiers.h"

#include <QStringList>

namespace quorvel {

namespace {

// The V key of the model's numbering.
constexpr quint32 vKeyCode = 9;

// Class names (compared without case) of the common terminal emulators.
const QStringList &terminalClasses()
{
    static const QStringList classes = {
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("urxvt"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("kgx"),
        QStringLiteral("konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminator"),
        QStringLiteral("tilix"),
        QStringLiteral("alacritty"),
        QStringLiteral("kitty"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("st-256color"),
        QStringLiteral("terminology"),
        QStringLiteral("guake"),
        QStringLiteral("tilda"),
        QStringLiteral("sakura"),
        QStringLiteral("foot"),
        QStringLiteral("ghostty"),
    };
    return classes;
}

} // namespace

bool isTerminalClass(const QString &windowClass)
{
    // This is an exact match that ignores case, so "Konsole" matches but "konsole-dev" does not.
    return terminalClasses().contains(windowClass, Qt::CaseInsensitive);
}

quint32 pasteModifiers(const QString &windowClass)
{
    // For example, class "Alacritty" gives controlMask | shiftMask, while an unlisted class gives
    // controlMask only.
    return isTerminalClass(windowClass) ? (carbon::controlMask | carbon::shiftMask) : carbon::controlMask;
}

void pressPaste(SyntheticInput &input, const ActiveWindow &window)
{
    // When the layout lookup finds no key for "v", the fixed key code is used instead, so a
    // keystroke is still posted.
    const quint32 key = keyCodeForCharacter(u"v").value_or(vKeyCode);
    input.tapKey(key, pasteModifiers(window.applicationClass()));
}

} // namespace quorvel
