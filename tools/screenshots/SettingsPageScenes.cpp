/*
 * Screenshot scenes of four full settings pages, each built over in-memory implementations of the
 * interfaces it reads. Model bundles the settings, panel state, hot-key center and link opener a
 * page needs, and showPage wraps a page in a floating panel whose keyboard the panel state can
 * request. Each scene drives its page with real input between captures and deletes its panel
 * before its Model goes out of scope; the account scene instead keeps its whole world on the heap.
 */
#include "Scene.h"
#include "Stage.h"

#include "DevServer.h"
#include "base/DefaultsStore.h"
#include "core/account/AccountStore.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "core/settings/AppSettings.h"
#include "platform/LoginItemService.h"
#include "platform/TokenStorage.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/controls/PanelState.h"
#include "ui/controls/PillButton.h"
#include "ui/controls/SettingsMenuButton.h"
#include "ui/kit/DelayedCalls.h"
#include "ui/settings/AccountSection.h"
#include "ui/settings/AccountTopic.h"
#include "ui/settings/DictationTopic.h"
#include "ui/settings/HotKeyRecorder.h"
#include "ui/settings/LinkOpener.h"
#include "ui/settings/MicrophoneTopic.h"
#include "ui/settings/ProgramTopic.h"
#include "ui/settings/SettingsSwitch.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QVBoxLayout>

#include <memory>

namespace quorvel::screenshots {
namespace {

using namespace std::chrono_literals;
using namespace quorvel::ui;

// The right column of the settings face in a panel of 640 x 480.
constexpr QSize pageSize(452, 480);

// What every page reads: the settings and the panel state in memory, a hot-key center that grants
// every key (the pictures must not depend on what this desktop holds).
class GrantingHotKeys final : public HotKeyBackend {
public:
    // Every registration succeeds, so no key a page records is turned down by the desktop.
    bool registerHotKey(quint32, quint32, quint32) override { return true; }
    void unregisterHotKey(quint32) override {}
    void setEventHandler(EventHandler) override {}
};

class NoLinks final : public LinkOpener {
public:
    // Reports success without opening anything.
    bool open(const QUrl &) override { return true; }
};

// Holds the token in memory; writing an empty token clears it, so a read afterwards gives no
// token.
class MemoryTokens final : public TokenStorage {
public:
    std::optional<QString> stored;
    QCoro::Task<std::optional<QString>> read() override { co_return stored; }
    QCoro::Task<void> write(QString token) override
    {
        stored = token.isEmpty() ? std::nullopt : std::optional<QString>(token);
        co_return;
    }
};

// Once failure is set, setEnabled returns it and leaves enabled unchanged; until then it records
// the request and reports no error.
class SettableLoginItem final : public LoginItemService {
public:
    bool enabled = false;
    std::optional<LaunchAtLoginError> failure;
    std::optional<LaunchAtLoginError> setEnabled(bool on) override
    {
        if (failure)
            return failure;
        enabled = on;
        return std::nullopt;
    }
    bool isEnabled() const override { return enabled; }
};

// Member order matters: defaults is built first because settings and state are constructed over
// it. The state's trust check captures this and reads trusted on each call, so a Model must stay
// where it was made; clearing trusted and then calling refreshTrust is how the dictation scene
// pictures an untrusted state.
struct Model {
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults, false};
    bool trusted = true;
    PanelState state{defaults, [this] { return trusted; }};
    HotKeyCenter center{std::make_shared<GrantingHotKeys>()};
    NoLinks links;
};

// The page in a floating panel that takes the keyboard when a field asks for it, as in the application.
QCoro::Task<FloatingPanel *> showPage(Stage &stage, Model &model, QWidget *page)
{
    auto *panel = new FloatingPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    panel->resize(pageSize);
    panel->move(40, 40);
    // Fields call requestKeyboard on the panel state; routing it here gives this panel the
    // keyboard when they do.
    model.state.requestKeyboard = [panel] { panel->takeKeyboard(); };
    co_await stage.showWindow(panel);
    panel->takeKeyboard();
    co_await stage.parkPointer();
    co_return panel;
}

QCoro::Task<void> dictationPage(Stage &stage)
{
    // Key names from the server's layout, as the application installs it at start-up.
    installKeyboardLayout(std::make_shared<x11::X11KeyboardLayout>(x11::XcbConnection::open()));
    Model model;
    auto *page = new DictationTopic(model.settings, model.state, model.center, DelayedCalls::system());
    FloatingPanel *panel = co_await showPage(stage, model, page);
    co_await stage.capture(QStringLiteral("settings-page-dictation"));
    co_await stage.hover(page->panelField());
    co_await stage.capture(QStringLiteral("settings-page-dictation-field-hover"));

    // Clicking the quick field starts recording; the keys that follow are each captured in turn: a
    // bare letter, a combination with modifiers, a super-digit and finally a two-modifier key.
    co_await stage.click(page->quickField());
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-page-dictation-recording"));
    co_await stage.key(QStringLiteral("r"));
    co_await stage.capture(QStringLiteral("settings-page-dictation-needs-modifier"));
    co_await stage.key(QStringLiteral("alt+shift+r"));
    co_await stage.capture(QStringLiteral("settings-page-dictation-taken"));
    co_await stage.key(QStringLiteral("super+5"));
    co_await stage.capture(QStringLiteral("settings-page-dictation-digits-refused"));
    co_await stage.settle(1700ms);
    co_await stage.key(QStringLiteral("ctrl+shift+d"));
    co_await stage.capture(QStringLiteral("settings-page-dictation-two-keys"));

    co_await stage.click(page->mouseButtonMenu());
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-page-dictation-mouse-menu"));
    co_await stage.key(QStringLiteral("Escape"));
    // The mouse button is set straight on the settings, then trust is withdrawn through the flag
    // the state's check reads, so one picture shows both.
    model.settings.setMouseButton(4);
    model.trusted = false;
    model.state.refreshTrust();
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-page-dictation-untrusted"));
    // Deleting the panel deletes the page with it, before model, which the page reads, is
    // destroyed at the end of the scene.
    delete panel;
}

// The backend and the account of the account page. Kept for the rest of the run: requests the scene
// leaves stalled (the busy pictures) end only with the program.
struct AccountWorld {
    // Declared before account, which is built later from model.defaults, network and the server's
    // address.
    Model model;
    devserver::DevServer server;
    QNetworkAccessManager network;
    std::unique_ptr<AccountStore> account;
};

QCoro::Task<void> accountPage(Stage &stage)
{
    auto *world = new AccountWorld;
    // If the local server cannot listen, the scene ends without any pictures.
    if (!world->server.listen())
        co_return;
    // The token storage starts empty, so the account page first appears signed out.
    world->account = std::make_unique<AccountStore>(QuorvelAPI(&world->network, {world->server.baseURL()}),
                                                    world->model.defaults, std::make_shared<MemoryTokens>());
    Model &model = world->model;
    devserver::DevServer &server = world->server;
    AccountStore &account = *world->account;
    auto *page = new AccountTopic(
        account, [] {}, model.state, model.links);
    FloatingPanel *panel = co_await showPage(stage, model, page);
    co_await stage.capture(QStringLiteral("settings-page-account-signed-out"));

    AccountSection *section = page->accountSection();
    co_await stage.click(section->emailField());
    co_await stage.type(QStringLiteral("  dev@quorvel.test"));
    co_await stage.click(section->passwordField());
    co_await stage.type(QStringLiteral("wrong"));
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-page-account-typed"));
    // The stalled login keeps the request open, so the picture after Return shows the busy state.
    server.setFailure(QStringLiteral("api/v1/app/login"), devserver::FailureRule::stalled());
    co_await stage.key(QStringLiteral("Return"));
    co_await stage.capture(QStringLiteral("settings-page-account-busy"));
    // Clearing the rule affects later requests only.
    server.clearFailures();
    delete panel;

    // A fresh block for each answer: the stalled request never ends.
    page = new AccountTopic(
        account, [] {}, model.state, model.links);
    panel = co_await showPage(stage, model, page);
    section = page->accountSection();
    // The fields are filled directly, not typed; the click puts the keyboard in the password field
    // so that Return submits.
    section->emailField()->setText(QStringLiteral("dev@quorvel.test"));
    section->passwordField()->setText(QStringLiteral("wrong"));
    co_await stage.click(section->passwordField());
    co_await stage.key(QStringLiteral("Return"));
    // The server is given 400 ms to answer the wrong password before the failure picture.
    co_await stage.settle(400ms);
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-page-account-failure"));

    // An error code with HTTP status 426 for the next login; the picture hovers the remedy button
    // the page offers for it.
    server.setFailure(QStringLiteral("api/v1/app/login"),
                      devserver::FailureRule::errorCode(QStringLiteral("update_required"), 426));
    co_await stage.click(section->loginButton());
    co_await stage.settle(400ms);
    co_await stage.hover(section->remedyButton());
    co_await stage.capture(QStringLiteral("settings-page-account-update-required"));
    server.clearFailures();

    // The server's default account signs in, with 600 ms allowed for the answer.
    const auto developer = devserver::DevServer::defaultAccount();
    section->emailField()->setText(developer.email);
    section->passwordField()->setText(developer.password);
    co_await stage.click(section->loginButton());
    co_await stage.settle(600ms);
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-page-account-signed-in"));
    // A stalled support-link request keeps the page in its opening state for the capture; world,
    // and the request with it, outlive the scene.
    server.setFailure(QStringLiteral("api/v1/app/support-link"), devserver::FailureRule::stalled());
    co_await stage.click(page->supportButton());
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-page-account-opening-support"));
    delete panel;
}

QCoro::Task<void> microphonePage(Stage &stage)
{
    Model model;
    const QList<InputDevice> devices = {
        {QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"), QStringLiteral("Встроенный микрофон"), true},
        {QStringLiteral("alsa_input.usb-Headset-00.mono-fallback"), QStringLiteral("Гарнитура USB"), false},
        {QStringLiteral("bluez_input.00_11_22"), QStringLiteral("Наушники Bluetooth"), false},
    };
    // A fixed device list keeps the menu independent of this computer's audio devices.
    auto *page = new MicrophoneTopic(model.settings, MicrophoneTopic::DeviceSource::fixed(devices));
    FloatingPanel *panel = co_await showPage(stage, model, page);
    co_await stage.capture(QStringLiteral("settings-page-microphone"));
    // The pointer comes to the control first, as a user's does; a click at once right after the page
    // appeared may reach it before the panel settled.
    co_await stage.hover(page->menuButton());
    co_await stage.click(page->menuButton());
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-page-microphone-menu"));
    // Two Down presses and Return choose an entry from the open menu by keyboard.
    co_await stage.key(QStringLiteral("Down"));
    co_await stage.key(QStringLiteral("Down"));
    co_await stage.key(QStringLiteral("Return"));
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-page-microphone-external"));
    delete panel;
}

QCoro::Task<void> programPage(Stage &stage)
{
    Model model;
    // Shared with the page, so the scene can set failure after the page is built.
    auto loginItem = std::make_shared<SettableLoginItem>();
    auto *page = new ProgramTopic(model.settings, model.state, loginItem, false);
    FloatingPanel *panel = co_await showPage(stage, model, page);
    co_await stage.capture(QStringLiteral("settings-page-program"));
    co_await stage.click(page->launchSwitch());
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-page-program-launch-on"));
    // With failure set, the second click's setEnabled returns the error, and enabled stays on from
    // the first click.
    loginItem->failure = LaunchAtLoginError(QStringLiteral("Нет доступа к папке ~/.config/autostart."));
    co_await stage.click(page->launchSwitch());
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-page-program-launch-error"));
    delete panel;

    // Built on the same model and login item, so this page starts from the state the first page
    // left.
    auto *withFeed = new ProgramTopic(model.settings, model.state, loginItem, true);
    panel = co_await showPage(stage, model, withFeed);
    co_await stage.capture(QStringLiteral("settings-page-program-with-update-feed"));
    delete panel;
}

} // namespace

QList<Scene> settingsPageScenes()
{
    return {
        {QStringLiteral("settings-page-dictation"), true, &dictationPage},
        {QStringLiteral("settings-page-account"), false, &accountPage},
        {QStringLiteral("settings-page-microphone"), false, &microphonePage},
        {QStringLiteral("settings-page-program"), false, &programPage},
    };
}

} // namespace quorvel::screenshots
