/*
 * Maps each DefaultsKey to the exact name it is stored under. A renamed case would leave a value
 * stored under the old name unread.
 */
#include "core/settings/DefaultsKey.h"

namespace quorvel {

QString rawValue(DefaultsKey key)
{
    switch (key) {
    case DefaultsKey::recordHotKey:
        return QStringLiteral("recordHotKey");
    case DefaultsKey::quickHotKey:
        return QStringLiteral("quickHotKey");
    case DefaultsKey::panelHotKey:
        return QStringLiteral("panelHotKey");
    case DefaultsKey::mouseButton:
        return QStringLiteral("mouseButton");
    case DefaultsKey::processingMode:
        return QStringLiteral("processingMode");
    case DefaultsKey::modeByApp:
        return QStringLiteral("modeByApp");
    case DefaultsKey::customModes:
        return QStringLiteral("customModes");
    case DefaultsKey::settingsTopic:
        return QStringLiteral("settingsTopic");
    case DefaultsKey::microphoneUID:
        return QStringLiteral("microphoneUID");
    case DefaultsKey::sidebarOpen:
        return QStringLiteral("sidebarOpen");
    case DefaultsKey::trace:
        return QStringLiteral("trace");
    case DefaultsKey::accountEmail:
        return QStringLiteral("accountEmail");
    }
    // Reached only for a value outside the enumeration's cases, which gives an empty key name.
    return {};
}

} // namespace quorvel
