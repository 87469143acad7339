#pragma once

#include "platform/LoginItemService.h"

#include <QString>

#include <optional>

namespace quorvel {

// Launch at login as an XDG autostart entry "<autostart folder>/<bundle identifier>.desktop" that starts
// the running executable. Its state lives only in that file; nothing is kept in the defaults.
class XdgAutostartEntry final : public LoginItemService {
public:
    // `configFolder` is the user's configuration folder (~/.config), whose "autostart" folder holds the entry.
    XdgAutostartEntry(QString configFolder, QString bundleIdentifier, QString executablePath);

    // The live entry: the standard configuration folder, the build's bundle identifier and this process's
    // executable.
    static XdgAutostartEntry standard();

    QString entryPath() const;

    // Writes the entry (true) or removes it (false). Removing an entry that is not there succeeds.
    [[nodiscard]] std::optional<LaunchAtLoginError> setEnabled(bool enabled) override;
    // The entry exists, is a desktop entry (its first group is "[Desktop Entry]", only comments and blank
    // lines before it) and is not switched off (Hidden=true or X-GNOME-Autostart-enabled=false).
    bool isEnabled() const override;

    // The entry's text: Exec= the executable path quoted for a desktop entry.
    QString entryText() const;

private:
    QString m_configFolder;
    QString m_bundleIdentifier;
    QString m_executablePath;
};

} // namespace quorvel
