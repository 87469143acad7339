#pragma once

#include "platform/CarbonModifiers.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

namespace quorvel {

// One global keyboard shortcut: a virtual key code and a Carbon modifier mask. Both are kept in the
// platform-neutral numbering in memory and in the stored JSON, so stored settings read the same on
// every system; the window-system layer translates them at its edge.
struct HotKey {
    static constexpr quint32 commandMask = carbon::commandMask;
    static constexpr quint32 shiftMask = carbon::shiftMask;
    static constexpr quint32 optionMask = carbon::optionMask;
    static constexpr quint32 controlMask = carbon::controlMask;

    // Virtual key codes the application names itself.
    static constexpr quint32 keyCodeR = 15;
    static constexpr quint32 keyCodeV = 9;
    static constexpr quint32 keyCodeReturn = 36;
    static constexpr quint32 keyCodeTab = 48;
    static constexpr quint32 keyCodeSpace = 49;
    static constexpr quint32 keyCodeEscape = 53;
    // The digit keys 1 to 9, in that order.
    static constexpr std::array<quint32, 9> digitKeyCodes = {18, 19, 20, 21, 23, 22, 26, 28, 25};
    // F1 to F20, in that order.
    static constexpr std::array<quint32, 20> functionKeyCodes = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                                                 103, 111, 105, 107, 113, 106, 64, 79,  80,  90};

    quint32 keyCode = 0;
    quint32 modifiers = 0;

    friend bool operator==(const HotKey &, const HotKey &) = default;

    // Option-R (Control-Option-R in a development build): the record and the quick key.
    static HotKey defaultDictation();
    // Option-Shift-R (Control-Option-Shift-R in a development build): the panel key.
    static HotKey defaultPanel();
    static HotKey defaultDictation(bool developmentBuild);
    static HotKey defaultPanel(bool developmentBuild);

    static bool isFunctionKey(quint32 keyCode);

    // The key from a key event: the event's native scan code translated through the installed
    // keyboard layout, and the mask of its Command (Meta), Option (Alt), Control and Shift flags;
    // every other flag is ignored. None for a key the model has no code for.
    static std::optional<HotKey> fromKeyEvent(quint32 nativeScanCode, Qt::KeyboardModifiers flags);
    static quint32 modifiersFromFlags(Qt::KeyboardModifiers flags);

    // The key as Linux desktops write it: the modifiers present, in the order Ctrl, Alt, Shift, Super,
    // then the key's name, joined by "+": "Alt+R", "Ctrl+Shift+R", "Super+1".
    QString displayString() const;
    // The names of the modifiers in `modifiers`, in that order.
    static QStringList modifierNames(quint32 modifiers);
    // The name of the key alone: a fixed name for Return ("Enter"), Tab, Space, Escape and F1 to F12, else what
    // the Latin layout types on it in upper case, else "#" and the code.
    static QString keyName(quint32 keyCode);

    // {"keyCode":15,"modifiers":2048}
    QJsonObject toJson() const;
    QByteArray toJsonData() const;
    // Both members are required, each an integer from 0 to 4294967295; other members are ignored.
    static std::optional<HotKey> fromJson(const QJsonValue &value);
    static std::optional<HotKey> fromJsonData(const QByteArray &data);
};

} // namespace quorvel
