#pragma once

#include "core/settings/LaunchAtLoginError.h"

#include <QString>

#include <optional>

namespace quorvel {

// Launch at login as an XDG autostart entry "<autostart folder>/<bundle identifier>.desktop" that starts
// the running executable. Its state lives only in that file; nothing is kept in the defaults.
class LaunchAtLogin {
public:
    // `configFolder` is the user's configuration folder (~/.config), whose "autostart" folder holds the entry.
    LaunchAtLogin(QString configFolder, QString bundleIdentifier, QString executablePath);

    // The live entry: the standard configuration folder, the build's bundle identifier and this process's
    // executable.
    static LaunchAtLogin standard();

    QString entryPath() const;

    // Writes the entry (true) or removes it (false). Removing an entry that is not there succeeds.
    [[nodiscard]] std::optional<LaunchAtLoginError> setEnabled(bool enabled) const;
    // The entry exists, can be read and is not switched off (Hidden=true or X-GNOME-Autostart-enabled=false).
    bool isEnabled() const;

    // The entry's text: Exec= the executable path quoted for a desktop entry.
    QString entryText() const;

private:
    QString m_configFolder;
    QString m_bundleIdentifier;
    QString m_executablePath;
};

// The live entry, for the program page of the settings.
[[nodiscard]] std::optional<LaunchAtLoginError> setLaunchAtLogin(bool enabled);
bool isLaunchAtLoginEnabled();

} // namespace quorvel
