#pragma once

#include "ui/settings/TopicScroll.h"

#include <QString>

#include <memory>
#include <optional>

class QLabel;

namespace quorvel {
class AppSettings;
class LoginItemService;
} // namespace quorvel

namespace quorvel::ui {

class PanelState;
class PillButton;
class SettingsNote;
class SettingsRow;
class SettingsSwitch;

// The program page of the settings: launch at login (the switch always shows what the system reports,
// with the error of a change that failed under it), the version line, and, only for a build with an
// update feed, the automatic-update switch and the update button.
class ProgramTopic : public TopicScroll {
    Q_OBJECT
public:
    // With the installed login-item service; the update controls follow the build's update feed.
    ProgramTopic(AppSettings &settings, PanelState &state, QWidget *parent = nullptr);
    ProgramTopic(AppSettings &settings, PanelState &state, std::shared_ptr<LoginItemService> loginItem,
                 bool hasUpdateFeed, QWidget *parent = nullptr);

    // Whether this build declares an update feed.
    static bool buildHasUpdateFeed();
    // The defaults key of the automatic-update preference (read as true while absent).
    static const QString autoUpdateKey;

    bool launchAtLogin() const { return m_launchAtLogin; }
    std::optional<QString> launchError() const { return m_launchError; }
    // What the user's flip of the switch does: asks the system, then shows what it reports.
    void requestLaunchAtLogin(bool enabled);

    SettingsSwitch *launchSwitch() const { return m_launchSwitch; }
    SettingsNote *launchErrorNote() const { return m_launchErrorNote; }
    SettingsRow *autoUpdateRow() const { return m_autoUpdateRow; }
    PillButton *updateButton() const { return m_updateButton; }
    QString versionText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readLaunchAtLogin();
    void showLaunchState();

    AppSettings &m_settings;
    PanelState &m_state;
    std::shared_ptr<LoginItemService> m_loginItem;
    bool m_launchAtLogin = false;
    std::optional<QString> m_launchError;
    SettingsSwitch *m_launchSwitch = nullptr;
    SettingsNote *m_launchErrorNote = nullptr;
    SettingsRow *m_autoUpdateRow = nullptr;
    PillButton *m_updateButton = nullptr;
    QLabel *m_version = nullptr;
};

} // namespace quorvel::ui
