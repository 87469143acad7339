/*
 * Builds the program settings page as two blocks: launch-at-login options and the version line.
 * The launch switch never flips on its own. A flip goes through requestLaunchAtLogin to the
 * login-item service, then readLaunchAtLogin reads the service back and showLaunchState paints the
 * switch and the error note. The same re-read runs whenever the page is shown by the program. The
 * auto-update switch and the update button exist only when the page is built with an update feed.
 */
#include "ui/settings/ProgramTopic.h"

#include "BuildConfig.h"
#include "base/Localization.h"
#include "core/api/QuorvelAPI.h"
#include "core/settings/AppSettings.h"
#include "platform/LoginItemService.h"
#include "platform/PlatformServices.h"
#include "ui/controls/PanelState.h"
#include "ui/controls/PillButton.h"
#include "ui/kit/Fonts.h"
#include "ui/settings/SettingsNote.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>

namespace quorvel::ui {

namespace {

constexpr int versionSpacing = 12;
constexpr int updateButtonHeight = 28;
constexpr double versionSize = 13;

} // namespace

const QString ProgramTopic::autoUpdateKey = QStringLiteral("automaticallyUpdate");

// A feed string whose first character is the terminator counts as no feed.
bool ProgramTopic::buildHasUpdateFeed()
{
    return build::updateFeed[0] != '\0';
}

// Delegates to the full constructor with the platform's login-item service, which may be null; the
// rest of the page handles that.
ProgramTopic::ProgramTopic(AppSettings &settings, PanelState &state, QWidget *parent)
    : ProgramTopic(settings, state, platformServices().loginItem, buildHasUpdateFeed(), parent)
{
}

ProgramTopic::ProgramTopic(AppSettings &settings, PanelState &state, std::shared_ptr<LoginItemService> loginItem,
                           bool hasUpdateFeed, QWidget *parent)
    : TopicScroll(parent), m_settings(settings), m_state(state), m_loginItem(std::move(loginItem))
{
    auto *options = new SettingsSection(std::nullopt, false);
    m_launchSwitch = new SettingsSwitch;
    options->addContent(new SettingsRow(localized(u"Запускать при входе в систему"), m_launchSwitch));
    m_launchErrorNote = new SettingsNote(QString(), true);
    options->addContent(m_launchErrorNote);
    connect(m_launchSwitch, &SettingsSwitch::flipRequested, this, &ProgramTopic::requestLaunchAtLogin);

    if (hasUpdateFeed) {
        // Only a build with an update feed has an updater that reads this preference.
        DefaultsStore *defaults = &settings.defaults();
        auto *autoUpdate = new SettingsSwitch;
        autoUpdate->setOn(defaults->flag(autoUpdateKey).value_or(true));
        // The switch only requests a flip, so the lambda stores the new value and then sets the
        // switch itself; without the setOn the switch would keep showing the old state.
        connect(autoUpdate, &SettingsSwitch::flipRequested, this, [defaults, autoUpdate](bool on) {
            defaults->setValue(autoUpdateKey, on);
            autoUpdate->setOn(on);
        });
        m_autoUpdateRow = new SettingsRow(localized(u"Устанавливать обновления автоматически"), autoUpdate);
        options->addContent(m_autoUpdateRow);
    }
    addBlock(options);

    auto *version = new SettingsSection(localized(u"Версия"), true);
    auto *row = new QHBoxLayout;
    row->setSpacing(versionSpacing);
    // Plain text, so the version string is never read as markup; selectable so it can be copied.
    m_version = new QLabel(versionText());
    m_version->setTextFormat(Qt::PlainText);
    m_version->setFont(uiFont(versionSize));
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stretch 1 on the label pushes the update button to the trailing edge.
    row->addWidget(m_version, 1, Qt::AlignVCenter);
    if (hasUpdateFeed) {
        m_updateButton = new PillButton(localized(u"Проверить обновления"), std::nullopt, false, updateButtonHeight);
        PanelState *panel = &state;
        connect(m_updateButton, &QAbstractButton::clicked, this, [panel] {
            // The callback may be unset, and then a click does nothing.
            if (panel->checkForUpdates)
                panel->checkForUpdates();
        });
        row->addWidget(m_updateButton, 0, Qt::AlignVCenter);
    }
    version->addContent(row);
    addBlock(version);

    // Fills the switch from the system before the page is first shown.
    readLaunchAtLogin();
}

QString ProgramTopic::versionText() const
{
    return QStringLiteral("Quorvel ") + QuorvelAPI::appVersion();
}

void ProgramTopic::requestLaunchAtLogin(bool enabled)
{
    // Without a service, the change fails with its own error instead of being attempted.
    const std::optional<LaunchAtLoginError> failure =
        m_loginItem
            ? m_loginItem->setEnabled(enabled)
            : std::optional<LaunchAtLoginError>(LaunchAtLoginError(localized(u"Служба автозапуска недоступна.")));
    if (failure)
        m_launchError = localized(u"Не удалось изменить: %@", failure->message());
    else
        m_launchError.reset();
    // The switch shows what the system reports, not what was asked for.
    readLaunchAtLogin();
}

void ProgramTopic::showEvent(QShowEvent *event)
{
    // Only shows made by the program re-read the service, not ones coming from the window system.
    // Switching to this page therefore picks up a change made outside the app.
    if (!event->spontaneous())
        readLaunchAtLogin();
    TopicScroll::showEvent(event);
}

void ProgramTopic::readLaunchAtLogin()
{
    // A missing service reads as off.
    m_launchAtLogin = m_loginItem && m_loginItem->isEnabled();
    showLaunchState();
}

void ProgramTopic::showLaunchState()
{
    m_launchSwitch->setOn(m_launchAtLogin);
    // The error is kept until the next request succeeds, so later re-reads on show leave it in
    // place.
    m_launchErrorNote->setText(m_launchError.value_or(QString()));
    m_launchErrorNote->setVisible(m_launchError.has_value());
}

} // namespace quorvel::ui
