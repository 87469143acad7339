#pragma once

#include <QString>

#include <array>

namespace quorvel {

// Every key the application keeps in the defaults store, including those other objects own (the panel
// state, the account store, the trace switch), so that no two parts pick the same name.
enum class DefaultsKey {
    recordHotKey,   // data: the JSON of a HotKey
    quickHotKey,    // data: the JSON of a HotKey
    panelHotKey,    // data: the JSON of a HotKey
    mouseButton,    // integer; absent = no mouse trigger
    processingMode, // text: the string form of a ModeChoice
    modeByApp,      // text dictionary: application identifier -> string form of a ModeChoice
    customModes,    // data: a JSON array of CustomMode objects
    settingsTopic,  // text: a settings topic's raw value (panel state)
    microphoneUID,  // text; absent = the default microphone
    sidebarOpen,    // flag (panel state)
    trace,          // flag, set from outside (trace switch)
    accountEmail,   // text (account store)
};

inline constexpr std::array<DefaultsKey, 12> allDefaultsKeys = {
    DefaultsKey::recordHotKey,   DefaultsKey::quickHotKey, DefaultsKey::panelHotKey, DefaultsKey::mouseButton,
    DefaultsKey::processingMode, DefaultsKey::modeByApp,   DefaultsKey::customModes, DefaultsKey::settingsTopic,
    DefaultsKey::microphoneUID,  DefaultsKey::sidebarOpen, DefaultsKey::trace,       DefaultsKey::accountEmail,
};

// The key as it is stored: the case's own name, e.g. "recordHotKey".
QString rawValue(DefaultsKey key);

} // namespace quorvel
