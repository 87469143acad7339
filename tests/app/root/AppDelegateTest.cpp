/*
 * Drives a delegate built by DelegateFixture through start-up, its installed callbacks, quitting
 * and memory release. The shared log records, in order, what each fake is asked to do, so start-up
 * order is checked as a list of entries. Asynchronous work such as the account load, the scheduled
 * re-registration and the quit after a dictation is waited for with runUntil or drainEvents.
 * Dictation results are fed in through the recording dependencies, and quits, opened URLs and
 * memory releases are counted by the fixture's hooks.
 */
#include "DelegateFixture.h"

#include "core/api/SiteLinks.h"
#include "core/settings/DefaultsKey.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/shell/PanelController.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::DelegateFixture;

TEST(AppDelegateStart, MakesAndStartsEverythingInTheOrderOfTheStartUp)
{
    DelegateFixture world;
    // Set before start(), so the mouse trigger starts with button 2 and logs it.
    world.make().settings().setMouseButton(2);
    EXPECT_TRUE(world.log->entries.isEmpty()) << "the constructor makes nothing lazy and reads no token";
    EXPECT_FALSE(world.delegate->hasDictation());

    // Logging the account's load signal puts it into the same ordered log as the fakes' entries.
    QObject::connect(&world.delegate->account(), &AccountStore::isLoadedChanged,
                     [&world] { world.log->note(QStringLiteral("account loaded")); });
    world.delegate->start();
    // With no keys set the defaults apply; the list holds a single dictation registration, as with
    // equal record and quick keys, followed by the panel key.
    const HotKey dictationKey = HotKey::defaultDictation(false);
    const HotKey panelKey = HotKey::defaultPanel(false);
    // The stored token is read first, while the rest is made; the account takes it (and then asks for
    // its status) only after the trigger router started, in the order the user sees.
    const QStringList expected{
        QStringLiteral("token read"),
        QStringLiteral("dictation"),
        QStringLiteral("crash reporter"),
        QStringLiteral("(status item made, callbacks installed)"),
        QStringLiteral("register %1/%2").arg(dictationKey.keyCode).arg(dictationKey.modifiers),
        QStringLiteral("register %1/%2").arg(panelKey.keyCode).arg(panelKey.modifiers),
        QStringLiteral("mouse start 2"),
        QStringLiteral("account loaded"),
    };
    // The account loads asynchronously, so its entry appears only after waiting.
    ASSERT_TRUE(test::runUntil([&] { return world.delegate->account().isLoaded(); }));
    EXPECT_EQ(world.log->entries, expected);
    EXPECT_TRUE(world.delegate->hasTriggers());
}

TEST(AppDelegateStart, SignedOutOpensThePanelOnTheSettingsAndSignedInLeavesItClosed)
{
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        DelegateFixture world;
        if (signedIn)
            world.storage->stored = QStringLiteral("token-1");
        AppDelegate &delegate = world.start();
        ASSERT_TRUE(test::runUntil([&] { return delegate.account().isLoaded(); }));
        // Lets queued work that opens the panel run before visibility is read.
        test::drainEvents();
        ui::FloatingPanel *window = delegate.panel().panel();
        EXPECT_EQ(delegate.panelState().showingSettings(), !signedIn);
        // A panel never made is null and counts as not visible.
        EXPECT_EQ(window && window->isVisible(), !signedIn);
    }
}

TEST(AppDelegateStart, SecondStartDoesNothing)
{
    DelegateFixture world;
    AppDelegate &delegate = world.start();
    const qsizetype entries = world.log->entries.size();
    delegate.start();
    // The second start() logs nothing and makes no new registration pass.
    EXPECT_EQ(world.log->entries.size(), entries);
    EXPECT_EQ(delegate.registrations(), 1);
}

TEST(AppDelegateCallbacks, AccountRemedyOpensTheAccountPageAndTrustStartsTheMouseTrigger)
{
    DelegateFixture world;
    AppDelegate &delegate = world.start();
    delegate.panelState().performRemedy(Remedy::openAccount);
    // The remedy goes through the fixture's openUrl hook, which only records the URL.
    EXPECT_EQ(world.opened, QList<QUrl>{accountPageURL()});

    delegate.settings().setMouseButton(3);
    test::drainEvents();
    // Cleared after the mouse button change has been applied, so only what the trust change causes
    // remains.
    world.log->entries.clear();
    delegate.dictation().setNeedsAccessibility(true);
    delegate.panelState().onTrustChange(true);
    EXPECT_FALSE(delegate.dictation().needsAccessibility());
    // Gaining trust clears the accessibility need and starts the mouse trigger with the button
    // from settings.
    EXPECT_EQ(world.log->entries, QStringList{QStringLiteral("mouse start 3")});
}

TEST(AppDelegateCallbacks, ReopenShowsThePanel)
{
    DelegateFixture world;
    world.storage->stored = QStringLiteral("token-1");
    AppDelegate &delegate = world.start();
    delegate.reopen();
    ASSERT_NE(delegate.panel().panel(), nullptr);
    EXPECT_TRUE(delegate.panel().panel()->isVisible());
}

TEST(AppDelegateQuit, QuitWithoutADictationQuitsAtOnce)
{
    DelegateFixture world;
    AppDelegate &delegate = world.start();
    delegate.requestQuit();
    delegate.requestQuit();
    // Two requests without a dictation reach the quit hook only once.
    EXPECT_EQ(world.quits, 1);
}

TEST(AppDelegateQuit, QuitAskedOfTheApplicationObjectGoesThroughTheDelegate)
{
    DelegateFixture world;
    world.start();
    QEvent quit(QEvent::Quit);
    // sendEvent returning true shows the application object handled the Quit event, and the count
    // shows it went through the delegate's quit hook.
    EXPECT_TRUE(QCoreApplication::sendEvent(QCoreApplication::instance(), &quit));
    EXPECT_EQ(world.quits, 1);
}

TEST(AppDelegateQuit, QuitDuringADictationEndsItAsEscapeDoesAndKeepsItsWordsThenQuits)
{
    DelegateFixture world;
    world.storage->stored = QStringLiteral("token-1");
    AppDelegate &delegate = world.start();
    DictationController &dictation = delegate.dictation();
    dictation.start(DictationKind::panel);
    // The results queue exists only once the dictation has begun recording, so it is waited for
    // before pushing text.
    ASSERT_TRUE(test::runUntil([&] { return world.dependencies.results.has_value(); }));
    world.dependencies.results->push({QStringLiteral("слова до выхода"), QString()});
    test::drainEvents();
    ASSERT_TRUE(dictation.isBusy());

    delegate.requestQuit();
    // With a dictation running, quit waits for it to end before calling the quit hook once.
    ASSERT_TRUE(test::runUntil([&] { return world.quits > 0; }));
    EXPECT_EQ(world.quits, 1);
    EXPECT_FALSE(dictation.isBusy());
    ASSERT_EQ(delegate.history().items().size(), 1);
    EXPECT_EQ(delegate.history().items().first().text, QStringLiteral("слова до выхода"));
    // The words spoken before quitting are saved to history, marked as cancelled.
    EXPECT_TRUE(delegate.history().items().first().cancelled);
}

TEST(AppDelegateMemory, FreeMemoryGoesBackOnceADictationHasSettledNeverWhileOneRuns)
{
    DelegateFixture world;
    world.storage->stored = QStringLiteral("token-1");
    // A reference to the fixture's counter, so the checks below see each increment.
    const int &releases = world.memoryReleases;
    AppDelegate &delegate = world.start();
    ASSERT_TRUE(test::runUntil([&] { return delegate.account().isLoaded(); }));
    DictationController &dictation = delegate.dictation();
    test::drainEvents();
    // Baseline after start-up, so releases made before the dictation do not count.
    const int atStart = releases;

    dictation.start(DictationKind::panel);
    ASSERT_TRUE(test::runUntil([&] { return world.dependencies.results.has_value(); }));
    world.dependencies.results->push({QStringLiteral("слова"), QString()});
    // Busy for several delays: nothing is released meanwhile.
    QDeadlineTimer busy(5 * world.memoryReleaseDelay);
    ASSERT_TRUE(test::runUntil([&] { return busy.hasExpired(); }));
    EXPECT_EQ(releases, atStart);

    dictation.cancel();
    ASSERT_TRUE(test::runUntil([&] { return !dictation.isBusy(); }));
    ASSERT_TRUE(test::runUntil([&] { return releases > atStart; }));
    QDeadlineTimer after(5 * world.memoryReleaseDelay);
    ASSERT_TRUE(test::runUntil([&] { return after.hasExpired(); }));
    // Waiting another five delays after the one release shows it is not repeated.
    EXPECT_EQ(releases, atStart + 1) << "once per settled dictation, not periodically";
}

} // namespace
} // namespace quorvel
