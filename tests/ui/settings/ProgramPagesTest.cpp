/*
 * Tests three settings pages against fakes. The microphone page gets a scripted device source
 * whose listing can be held behind a gate. The program page gets a fake login item and panel-state
 * callbacks. The account page talks to a local development server over a real network manager, and
 * its opened links are recorded. Asynchronous work is awaited with runUntil polling a page flag
 * such as isListing or isOpeningSupport, so each wait states the condition that ends it.
 */
#include "DevServer.h"
#include "account/FakeTokenStorage.h"
#include "base/DefaultsStore.h"
#include "base/async/SharedResult.h"
#include "core/account/AccountStore.h"
#include "core/api/SiteLinks.h"
#include "core/settings/AppSettings.h"
#include "platform/LoginItemService.h"
#include "support/EventLoop.h"
#include "ui/controls/MenuItems.h"
#include "ui/controls/PanelState.h"
#include "ui/controls/PillButton.h"
#include "ui/controls/SettingsMenuButton.h"
#include "ui/settings/AccountSection.h"
#include "ui/settings/AccountTopic.h"
#include "ui/settings/LinkOpener.h"
#include "ui/settings/MicrophoneTopic.h"
#include "ui/settings/ProgramTopic.h"
#include "ui/settings/SettingsNote.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSwitch.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

using test::runUntil;

// --- Microphone page ---

const QString defaultEntry = QStringLiteral("Микрофон компьютера (по умолчанию)");

// Three devices: the first is built in, the other two are external; the tests rely on both this
// order and the built-in flag.
const QList<InputDevice> connected = {
    {QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"), QStringLiteral("Встроенный микрофон"), true},
    {QStringLiteral("alsa_input.usb-Headset-00.mono-fallback"), QStringLiteral("USB Headset & Co"), false},
    {QStringLiteral("bluez_input.00_11_22"), QStringLiteral("Наушники"), false},
};

TEST(MicrophoneEntries, TheDefaultFirstThenTheMicrophonesThatAreNotBuiltIn)
{
    // The default entry comes first with no id, then the external devices in listed order; the
    // built-in one is left out.
    const QList<MicrophoneTopic::Entry> expected = {
        {defaultEntry, std::nullopt},
        {QStringLiteral("USB Headset & Co"), QStringLiteral("alsa_input.usb-Headset-00.mono-fallback")},
        {QStringLiteral("Наушники"), QStringLiteral("bluez_input.00_11_22")},
    };
    EXPECT_EQ(MicrophoneTopic::entries(connected), expected);
    const QList<MicrophoneTopic::Entry> onlyDefault = {{defaultEntry, std::nullopt}};
    // With only the built-in device, only the default entry remains.
    EXPECT_EQ(MicrophoneTopic::entries({connected[0]}), onlyDefault);
}

struct TitleCase {
    const char *name;
    std::optional<QString> uid;
    QString title;
};

class MicrophoneTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(MicrophoneTitles, NameTheChosenDeviceWhenListed)
{
    EXPECT_EQ(MicrophoneTopic::title(connected, GetParam().uid), GetParam().title);
}

// No id and an unlisted id both fall back to the default entry's title, while a built-in device is
// named even though the menu leaves it out.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, MicrophoneTitles,
    ::testing::Values(TitleCase{"None", std::nullopt, defaultEntry},
                      TitleCase{"BuiltIn", QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"),
                                QStringLiteral("Встроенный микрофон")},
                      TitleCase{"External", QStringLiteral("bluez_input.00_11_22"), QStringLiteral("Наушники")},
                      TitleCase{"Unknown", QStringLiteral("alsa_input.usb-Gone-00"), defaultEntry}),
    [](const auto &info) { return std::string(info.param.name); });

// The sound server as the microphone page sees it: the listing it knows at once, and the answers it
// gives, each held until the test lets it go.
struct FakeDeviceSource {
    // What the source reports at once, before any listing answers; empty means nothing is known
    // yet.
    std::optional<QList<InputDevice>> known;
    // What a listing returns, read when the listing finishes rather than when it starts.
    QList<InputDevice> devices;
    // Counts the listings started.
    int listings = 0;
    // When set, each listing waits on it until the test sets it.
    std::optional<SharedResult<>> gate;

    // Counts the listing as soon as it starts, waits on the gate if there is one, passing the stop
    // token on, and then returns the devices.
    static QCoro::Task<QList<InputDevice>> answer(FakeDeviceSource *self, std::stop_token stop)
    {
        ++self->listings;
        if (self->gate) {
            QCoro::Task<void> waiting = self->gate->wait(stop);
            co_await waiting;
        }
        // Copied after the wait, so a change made while the listing was held is what it returns.
        QList<InputDevice> devices = self->devices;
        co_return devices;
    }

    MicrophoneTopic::DeviceSource source()
    {
        // Both callbacks capture this, so the source must outlive the page that calls them.
        return {[this] { return known; }, [this](std::stop_token stop) { return answer(this, std::move(stop)); }};
    }
};

TEST(MicrophonePage, ListsTheDevicesEachTimeItIsShownAndStoresTheChoice)
{
    MemoryDefaultsStore defaults;
    AppSettings settings(defaults, false);
    FakeDeviceSource server;
    // Only the built-in device, so the menu holds only the default entry.
    server.devices = {connected[0]};
    MicrophoneTopic page(settings, server.source());
    page.show();
    // Showing the page starts a listing; the test waits until it ends.
    ASSERT_TRUE(runUntil([&] { return !page.isListing(); }));
    EXPECT_EQ(server.listings, 1);
    EXPECT_EQ(page.menuButton()->title(), defaultEntry);

    server.devices = connected; // plugged in while the page is open: not listed yet
    test::drainEvents();
    // The test deletes each menu it gets from makeMenu.
    QMenu *menu = page.makeMenu();
    EXPECT_EQ(menu->actions().size(), 1);
    delete menu;

    // Hiding and showing again starts a second listing, which now sees all three devices.
    page.hide();
    page.show();
    ASSERT_TRUE(runUntil([&] { return !page.isListing(); }));
    EXPECT_EQ(server.listings, 2);
    menu = page.makeMenu();
    ASSERT_EQ(menu->actions().size(), 3);
    // Nothing is chosen yet, so the default entry is checked.
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_EQ(menuItemTitle(menu->actions()[1]), QStringLiteral("USB Headset & Co"));
    // Choosing the third item stores its id both in the settings and in the defaults store under
    // microphoneUID.
    menu->actions()[2]->trigger();
    delete menu;
    EXPECT_EQ(settings.microphoneUID(), QStringLiteral("bluez_input.00_11_22"));
    EXPECT_EQ(defaults.text(QStringLiteral("microphoneUID")), QStringLiteral("bluez_input.00_11_22"));
    EXPECT_EQ(page.menuButton()->title(), QStringLiteral("Наушники"));

    menu = page.makeMenu();
    EXPECT_TRUE(menu->actions()[2]->isChecked());
    // Choosing the default clears the stored id instead of storing one.
    menu->actions()[0]->trigger();
    delete menu;
    EXPECT_EQ(settings.microphoneUID(), std::nullopt);
    EXPECT_EQ(page.menuButton()->title(), defaultEntry);
}

TEST(MicrophonePage, ShowsAtOnceWithWhatIsKnownAndFillsInWhenTheServerAnswers)
{
    // After a start, or after the sound server restarted, its answer takes a while: the page never
    // waits for it.
    struct Case {
        const char *label;
        std::optional<QList<InputDevice>> known;
        QString titleMeanwhile;
    };
    // With nothing known, the title shows the default while waiting, although a choice is stored;
    // with a last listing holding that device, its name shows at once.
    const Case cases[] = {
        {"nothing known yet", std::nullopt, defaultEntry},
        {"the last listing", QList<InputDevice>{connected[2]}, QStringLiteral("Наушники")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        MemoryDefaultsStore defaults;
        AppSettings settings(defaults, false);
        settings.setMicrophoneUID(QStringLiteral("bluez_input.00_11_22"));
        FakeDeviceSource server;
        server.known = c.known;
        server.devices = connected;
        // A fresh gate, so the listing stays open until it is set below.
        server.gate = SharedResult<>();
        MicrophoneTopic page(settings, server.source());
        page.show();
        test::drainEvents();
        EXPECT_TRUE(page.isListing());
        EXPECT_EQ(page.menuButton()->title(), c.titleMeanwhile);
        EXPECT_EQ(settings.microphoneUID(), QStringLiteral("bluez_input.00_11_22")) << "the stored choice stays";

        // Releasing the gate lets the listing finish with all three devices.
        server.gate->set();
        ASSERT_TRUE(runUntil([&] { return !page.isListing(); }));
        EXPECT_EQ(page.devices(), connected);
        EXPECT_EQ(page.menuButton()->title(), QStringLiteral("Наушники"));
        QMenu *menu = page.makeMenu();
        ASSERT_EQ(menu->actions().size(), 3);
        EXPECT_TRUE(menu->actions()[2]->isChecked());
        delete menu;
    }
}

// --- Program page ---

class FakeLoginItem final : public LoginItemService {
public:
    bool enabled = false;
    // What the system reports after a successful change (a login item that waits for approval is off).
    std::optional<bool> reportsAfterChange;
    std::optional<LaunchAtLoginError> failure;
    // Every requested state in order, the failed ones included.
    QList<bool> requests;

    std::optional<LaunchAtLoginError> setEnabled(bool on) override
    {
        requests.append(on);
        // A failure leaves enabled as it was.
        if (failure)
            return failure;
        // Without an override the item reports what was asked for.
        enabled = reportsAfterChange.value_or(on);
        return std::nullopt;
    }
    bool isEnabled() const override { return enabled; }
};

class ProgramPage : public ::testing::Test {
protected:
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults, false};
    PanelState state{defaults, [] { return true; }};
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
};

TEST_F(ProgramPage, TheSwitchShowsWhatTheSystemReports)
{
    ProgramTopic page(settings, state, loginItem, false);
    page.show();
    EXPECT_FALSE(page.launchSwitch()->isOn());

    // A change that did not fail but left the item off (waiting for approval) shows off, no message.
    loginItem->reportsAfterChange = false;
    // The click asks for on, but the system then reports off, so the switch must follow the
    // report, not the click.
    QTest::mouseClick(page.launchSwitch(), Qt::LeftButton);
    EXPECT_EQ(loginItem->requests, QList<bool>{true});
    EXPECT_FALSE(page.launchSwitch()->isOn());
    EXPECT_FALSE(page.launchError());
    EXPECT_FALSE(page.launchErrorNote()->isVisibleTo(&page));

    // The system's state is read again each time the page is shown.
    loginItem->enabled = true;
    page.hide();
    page.show();
    EXPECT_TRUE(page.launchSwitch()->isOn());
    EXPECT_TRUE(page.launchSwitch()->isChecked()) << "accessibility reads the same state";
}

TEST_F(ProgramPage, AFailedChangeShowsTheErrorUntilTheNextSuccess)
{
    ProgramTopic page(settings, state, loginItem, false);
    page.show();
    // Every change fails with this message until it is reset.
    loginItem->failure = LaunchAtLoginError(QStringLiteral("Нет доступа к папке автозапуска."));
    QTest::mouseClick(page.launchSwitch(), Qt::LeftButton);
    EXPECT_FALSE(page.launchSwitch()->isOn());
    // The page puts its own prefix before the system's message.
    EXPECT_EQ(page.launchError(), QStringLiteral("Не удалось изменить: Нет доступа к папке автозапуска."));
    EXPECT_TRUE(page.launchErrorNote()->isVisibleTo(&page));
    EXPECT_TRUE(page.launchErrorNote()->isError());

    loginItem->failure.reset();
    // With the failure cleared, the next click asks for on again, succeeds and hides the note.
    QTest::mouseClick(page.launchSwitch(), Qt::LeftButton);
    EXPECT_TRUE(page.launchSwitch()->isOn());
    EXPECT_FALSE(page.launchError());
    EXPECT_FALSE(page.launchErrorNote()->isVisibleTo(&page));
}

TEST_F(ProgramPage, WithoutAnUpdateFeedThereIsNoUpdateControlButTheVersion)
{
    ProgramTopic page(settings, state, loginItem, false);
    // With false as the last argument, neither the auto-update row nor the update button is built.
    EXPECT_EQ(page.autoUpdateRow(), nullptr);
    EXPECT_EQ(page.updateButton(), nullptr);
    EXPECT_TRUE(page.versionText().startsWith(QStringLiteral("Quorvel ")));
    // The version text is the program name, a space and something after it.
    EXPECT_GT(page.versionText().size(), QStringLiteral("Quorvel ").size());
}

TEST_F(ProgramPage, WithAnUpdateFeedTheButtonChecksAndTheSwitchStartsOn)
{
    int checks = 0;
    // Counts how often the page asks the panel state to check for updates.
    state.checkForUpdates = [&] { ++checks; };
    ProgramTopic page(settings, state, loginItem, true);
    ASSERT_NE(page.autoUpdateRow(), nullptr);
    ASSERT_NE(page.updateButton(), nullptr);
    auto *autoUpdate = qobject_cast<SettingsSwitch *>(page.autoUpdateRow()->control());
    ASSERT_NE(autoUpdate, nullptr);
    EXPECT_TRUE(autoUpdate->isOn());
    // The switch shows on as its default without writing the key.
    EXPECT_FALSE(defaults.flag(ProgramTopic::autoUpdateKey).has_value())
        << "nothing is written until the user flips it";
    QTest::mouseClick(autoUpdate, Qt::LeftButton);
    // The first flip writes false under the key.
    EXPECT_EQ(defaults.flag(ProgramTopic::autoUpdateKey), false);
    QTest::mouseClick(page.updateButton(), Qt::LeftButton);
    EXPECT_EQ(checks, 1);
}

// --- Account page ---

class RecordingLinks final : public LinkOpener {
public:
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
};

class AccountPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test fails if the server cannot listen; the account store then talks to it through
        // the test's network manager, defaults and token storage.
        ASSERT_TRUE(server.listen());
        account = std::make_unique<AccountStore>(QuorvelAPI(&network, {server.baseURL()}), defaults, storage);
    }

    devserver::DevServer server;
    QNetworkAccessManager network;
    MemoryDefaultsStore defaults;
    std::shared_ptr<test::FakeTokenStorage> storage = std::make_shared<test::FakeTokenStorage>();
    std::unique_ptr<AccountStore> account;
    PanelState state{defaults, [] { return true; }};
    RecordingLinks links;
};

TEST_F(AccountPage, SignedOutTheSupportButtonOpensTheFixedChat)
{
    AccountTopic page(
        *account, [] {}, state, links);
    page.show();
    EXPECT_EQ(page.supportNote()->text(), QStringLiteral("Ответим в Telegram."));
    QTest::mouseClick(page.supportButton(), Qt::LeftButton);
    // The first click starts opening and disables the button, so the second click does nothing and
    // only one link opens.
    EXPECT_TRUE(page.isOpeningSupport());
    EXPECT_FALSE(page.supportButton()->isEnabled());
    QTest::mouseClick(page.supportButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return !page.isOpeningSupport(); }));
    EXPECT_EQ(links.opened, QList<QUrl>{supportChatURL()});
    EXPECT_TRUE(page.supportButton()->isEnabled());
}

TEST_F(AccountPage, SignedInTheNoteSaysWeSeeTheAccountAndTheBackendsLinkOpens)
{
    int signedIn = 0;
    AccountTopic page(
        *account, [&] { ++signedIn; }, state, links);
    page.show();
    // The dev server's built-in account, so the sign-in succeeds.
    const auto developer = devserver::DevServer::defaultAccount();
    page.accountSection()->emailField()->setText(developer.email);
    page.accountSection()->passwordField()->setText(developer.password);
    page.accountSection()->submit();
    ASSERT_TRUE(runUntil([&] { return signedIn == 1; }));
    EXPECT_EQ(page.supportNote()->text(),
              QStringLiteral("Ответим в Telegram. По этой кнопке мы сразу увидим ваш аккаунт."));
    // Signed in, opening support asks the server's support-link endpoint once and opens one link.
    page.openSupport();
    ASSERT_TRUE(runUntil([&] { return !page.isOpeningSupport(); }));
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(server.requestsTo(QStringLiteral("api/v1/app/support-link")).size(), 1);
}

TEST_F(AccountPage, ARemedyGoesToThePanelStateWhenInstalled)
{
    QList<Remedy> remedies;
    // The login answers with an unverified-e-mail error code, which makes the section offer a
    // remedy.
    server.setFailure(QStringLiteral("api/v1/app/login"),
                      devserver::FailureRule::errorCode(QStringLiteral("email_not_verified")));
    AccountTopic page(
        *account, [] {}, state, links);
    page.show();
    page.accountSection()->emailField()->setText(QStringLiteral("new@quorvel.test"));
    page.accountSection()->passwordField()->setText(QStringLiteral("x"));
    page.accountSection()->submit();
    ASSERT_TRUE(runUntil([&] { return !page.accountSection()->isBusy(); }));
    ASSERT_TRUE(page.accountSection()->remedyButton()->isVisibleTo(&page));
    QTest::mouseClick(page.accountSection()->remedyButton(), Qt::LeftButton); // not installed: nothing
    // Installed after the first click, so only the second click reaches it.
    state.performRemedy = [&](Remedy remedy) { remedies.append(remedy); };
    QTest::mouseClick(page.accountSection()->remedyButton(), Qt::LeftButton);
    // That error maps to the open-account remedy.
    EXPECT_EQ(remedies, QList<Remedy>{Remedy::openAccount});
}

} // namespace
} // namespace quorvel::ui
