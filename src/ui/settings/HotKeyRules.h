#pragma once

#include "core/hotkeys/HotKey.h"

#include <QString>

#include <array>
#include <optional>

namespace quorvel {
class AppSettings;
}

namespace quorvel::ui {

// The digit keys 1 to 9 whose combinations with the quick key's modifiers pick the modes.
inline constexpr std::array<quint32, 9> modeDigitKeyCodes = HotKey::digitKeyCodes;

// The rules of the three shortcut fields of the dictation page: the text that refuses `candidate`, or
// none to accept it. Each reads the settings as they are when it runs. The record and the quick key are
// never checked against each other: one combination may serve both.
std::optional<QString> recordKeyRejection(const HotKey &candidate, const AppSettings &settings);
std::optional<QString> quickKeyRejection(const HotKey &candidate, const AppSettings &settings);
std::optional<QString> panelKeyRejection(const HotKey &candidate, const AppSettings &settings);

// Whether `candidate` is one of the nine mode keys: a digit 1 to 9 with the quick key's modifiers.
bool isModeDigitKey(const HotKey &candidate, const AppSettings &settings);

// The mouse button's short title on the menu control: "Выключено", "Колесо", "«Назад»", "«Вперёд»".
QString mouseButtonShortTitle(std::optional<int> button);

} // namespace quorvel::ui
