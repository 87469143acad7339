/*
 * Renders each settings topic page (dictation, account, microphone, program) at the size of the
 * panel's right column and saves a PNG after each state the test drives it into. Model gathers
 * what the pages need: in-memory defaults, settings built on them, panel state whose trust check
 * reads a flag, a hot-key center, and delayed calls that only run when advanced. Its first member,
 * StillMotion, zeroes the animation durations for the model's whole lifetime. Small classes
 * implement the link, token, login-item and hot-key interfaces in memory. The account test signs
 * in against a local DevServer over a real network manager.
 */
#include "DevServer.h"
#include "base/DefaultsStore.h"
#include "core/account/AccountStore.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "core/settings/AppSettings.h"
#include "platform/LoginItemService.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"
#include "support/EventLoop.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/DelayedCalls.h"
#include "ui/kit/Motion.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/AccountSection.h"
#include "ui/settings/AccountTopic.h"
#include "ui/settings/DictationTopic.h"
#include "ui/settings/HotKeyRecorder.h"
#include "ui/settings/LinkOpener.h"
#include "ui/settings/MicrophoneTopic.h"
#include "ui/settings/ProgramTopic.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// The right column of the settings face in a panel of 640 x 480.
const QSize pageSize(452, 480);

// Saves the page as drawn on the panel's background, at twice the pixels, in the build tree.
void savePage(QWidget *page, const QString &name)
{
    // Drains events before rendering, so the state set just before the call has been laid out and
    // painted. Files get the "page-" prefix.
    test::drainEvents();
    QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
    const QString path = QStringLiteral(QUORVEL_SCREENSHOT_DIR "/page-%1.png").arg(name);
    QImage image(page->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(toQColor(Theme::nsBackground));
    page->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

// Pictures of the settled states, not of a switch half-way; the standard durations come back afterwards.
struct StillMotion {
    // Zeroes the highlight, frame and clear-flash durations, so a save right after a state change
    // shows the final look. The destructor sets default-constructed durations back.
    StillMotion()
    {
        MotionDurations still;
        still.highlight = still.frame = still.clearFlash = std::chrono::milliseconds(0);
        setMotionDurations(still);
    }
    ~StillMotion() { setMotionDurations(MotionDurations{}); }
};

void show(QWidget *page)
{
    // Every page is shown at 452 x 480, the size given by pageSize.
    page->resize(pageSize);
    page->show();
    test::drainEvents();
}

class NoLinks final : public LinkOpener {
public:
    // Reports success without opening anything.
    bool open(const QUrl &) override { return true; }
};

class MemoryTokens final : public TokenStorage {
public:
    std::optional<QString> stored;
    QCoro::Task<std::optional<QString>> read() override { co_return stored; }
    QCoro::Task<void> write(QString token) override
    {
        // An empty token clears what is stored, so a later read returns nullopt rather than an
        // empty string.
        stored = token.isEmpty() ? std::nullopt : std::optional<QString>(token);
        co_return;
    }
};

class FixedLoginItem final : public LoginItemService {
public:
    bool enabled = false;
    std::optional<LaunchAtLoginError> failure;
    // A set failure is returned before enabled changes, so the stored state keeps its previous
    // value.
    std::optional<LaunchAtLoginError> setEnabled(bool on) override
    {
        if (failure)
            return failure;
        enabled = on;
        return std::nullopt;
    }
    bool isEnabled() const override { return enabled; }
};

class NoHotKeys final : public HotKeyBackend {
public:
    // Accepts every registration and ignores events, so the center can be built without grabbing
    // real keys.
    bool registerHotKey(quint32, quint32, quint32) override { return true; }
    void unregisterHotKey(quint32) override {}
    void setEventHandler(EventHandler) override {}
};

// Members are built in declaration order. StillMotion comes first, so durations are zeroed before
// any page exists and restored after all else is destroyed. Settings need defaults built before
// them. The state reads trusted through this on every trust check.
struct Model {
    StillMotion still;
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults, false};
    bool trusted = true;
    PanelState state{defaults, [this] { return trusted; }};
    HotKeyCenter center{std::make_shared<NoHotKeys>()};
    ManualDelayedCalls delays;
};

TEST(SettingsPageScreenshots, Dictation)
{
    // Installs the X11 keyboard layout from a new xcb connection before the page is built.
    installKeyboardLayout(std::make_shared<x11::X11KeyboardLayout>(x11::XcbConnection::open()));
    Model model;
    DictationTopic page(model.settings, model.state, model.center, model.delays);
    show(&page);
    savePage(&page, QStringLiteral("dictation"));

    // Recording the quick key, and a refusal on the record key.
    page.quickField()->start();
    savePage(&page, QStringLiteral("dictation-recording"));
    page.quickField()->stop();
    page.recordField()->start();
    // A plain r key press with native scan code 27; the comment above calls the result a refusal
    // while the record key is being set.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, 27, 0, 0, QStringLiteral("r"));
    QApplication::sendEvent(&page, &letter);
    savePage(&page, QStringLiteral("dictation-refusal"));
    page.recordField()->stop();
    // Runs the delayed calls due within 1600 ms, so a pending timed change plays out before the
    // next state.
    model.delays.advance(std::chrono::milliseconds(1600));

    // Separate keys (no shared-key note), a side mouse button, text insertion impossible.
    model.settings.setQuickHotKey({2, HotKey::controlMask | HotKey::shiftMask});
    model.settings.setMouseButton(3);
    model.trusted = false;
    // trusted is only read when the state refreshes, so the flag change needs refreshTrust to
    // reach the page.
    model.state.refreshTrust();
    savePage(&page, QStringLiteral("dictation-untrusted"));
}

TEST(SettingsPageScreenshots, Account)
{
    devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    QNetworkAccessManager network;
    Model model;
    auto tokens = std::make_shared<MemoryTokens>();
    // The account store talks to the local dev server, keeps data in the model's defaults and
    // keeps tokens in MemoryTokens.
    AccountStore account(QuorvelAPI(&network, {server.baseURL()}), model.defaults, tokens);
    NoLinks links;
    AccountTopic page(
        account, [] {}, model.state, links);
    show(&page);
    savePage(&page, QStringLiteral("account-signed-out"));

    AccountSection *section = page.accountSection();
    section->emailField()->setText(QStringLiteral("dev@quorvel.test"));
    section->passwordField()->setText(QStringLiteral("wrong"));
    section->submit();
    // Saved right after submit, before the reply arrives, so the busy look is captured; the wait
    // that follows lets the failed login finish.
    savePage(&page, QStringLiteral("account-busy"));
    ASSERT_TRUE(test::runUntil([&] { return !section->isBusy(); }));
    savePage(&page, QStringLiteral("account-failure"));

    // Makes the login endpoint answer with the error code update_required and HTTP status 426, so
    // the next submit shows that case.
    server.setFailure(QStringLiteral("api/v1/app/login"),
                      devserver::FailureRule::errorCode(QStringLiteral("update_required"), 426));
    section->submit();
    ASSERT_TRUE(test::runUntil([&] { return !section->isBusy(); }));
    savePage(&page, QStringLiteral("account-update-required"));
    // Clears the rule so the next login with the server's default account succeeds.
    server.clearFailures();

    const auto developer = devserver::DevServer::defaultAccount();
    section->emailField()->setText(developer.email);
    section->passwordField()->setText(developer.password);
    section->submit();
    ASSERT_TRUE(test::runUntil([&] { return section->isSignedInView() && account.email(); }));
    savePage(&page, QStringLiteral("account-signed-in"));
    page.openSupport();
    savePage(&page, QStringLiteral("account-opening-support"));
    // Waits for the support request to finish before the page, store and server are destroyed.
    ASSERT_TRUE(test::runUntil([&] { return !page.isOpeningSupport(); }));
}

TEST(SettingsPageScreenshots, Microphone)
{
    Model model;
    const QList<InputDevice> devices = {
        {QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"), QStringLiteral("Встроенный микрофон"), true},
        {QStringLiteral("alsa_input.usb-Headset-00.mono-fallback"), QStringLiteral("Гарнитура USB"), false},
    };
    // The page lists a fixed set of two devices. After the second one's uid is saved in settings,
    // the next shot shows what the page displays for it.
    MicrophoneTopic page(model.settings, MicrophoneTopic::DeviceSource::fixed(devices));
    show(&page);
    savePage(&page, QStringLiteral("microphone-default"));
    model.settings.setMicrophoneUID(devices[1].uid);
    savePage(&page, QStringLiteral("microphone-external"));
}

TEST(SettingsPageScreenshots, Program)
{
    Model model;
    auto loginItem = std::make_shared<FixedLoginItem>();
    ProgramTopic page(model.settings, model.state, loginItem, false);
    show(&page);
    savePage(&page, QStringLiteral("program"));
    // Turning launch at login on succeeds because no failure is set. The failure set next makes
    // the request to turn it off return that error, and enabled stays true.
    page.requestLaunchAtLogin(true);
    savePage(&page, QStringLiteral("program-launch-on"));
    loginItem->failure = LaunchAtLoginError(QStringLiteral("Нет доступа к папке ~/.config/autostart."));
    page.requestLaunchAtLogin(false);
    savePage(&page, QStringLiteral("program-launch-error"));

    // A second page built with true as its last argument, saved under the name
    // "program-with-update-feed".
    ProgramTopic withFeed(model.settings, model.state, loginItem, true);
    show(&withFeed);
    savePage(&withFeed, QStringLiteral("program-with-update-feed"));
}

} // namespace
} // namespace quorvel::ui
