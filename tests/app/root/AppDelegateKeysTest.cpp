/*
 * Checks how the app delegate turns the record, quick and panel key settings into window-system
 * registrations, through a logging hot-key backend that can refuse chosen combinations. The table
 * test compares the logged register lines in order, the number of ids held, and the dictation
 * phase, which becomes an error naming the refused keys. Later tests change settings after start
 * to show that re-registration waits for the next event-loop turn and is done once for several
 * changes. Held keys are then fired to drive the trigger router, the dictation kinds and the
 * panel's visibility.
 */
#include "DelegateFixture.h"

#include "engine/session/TriggerRouter.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/shell/PanelController.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::DelegateFixture;

constexpr quint32 keyCodeD = 2;
constexpr quint32 keyCodeQ = 12;
constexpr quint32 keyCodeP = 35;

// Each combination pairs a key code with the option modifier; the fake backend refuses and matches
// by this (key code, modifiers) pair only.
const HotKey optionR{HotKey::keyCodeR, HotKey::optionMask};
const HotKey optionD{keyCodeD, HotKey::optionMask};
const HotKey optionQ{keyCodeQ, HotKey::optionMask};
const HotKey optionP{keyCodeP, HotKey::optionMask};

// Same text as LoggingHotKeyBackend logs for each registration attempt, so expected lists compare
// entry for entry.
QString registration(const HotKey &key)
{
    return QStringLiteral("register %1/%2").arg(key.keyCode).arg(key.modifiers);
}

// Expected conflict text: the key names joined with ", " between a fixed lead-in and tail, e.g.
// two names give "A, B" inside it.
QString conflictMessage(const QStringList &names)
{
    return QStringLiteral("Сочетание ") + names.join(QStringLiteral(", ")) +
           QStringLiteral(" занято другой программой — назначьте другое в настройках.");
}

// One configuration: the three key settings, the combinations the backend refuses, and the
// expected log and message.
struct KeyCase {
    const char *name;
    HotKey record;
    HotKey quick;
    HotKey panel;
    QList<HotKey> refused;
    // What reaches the window system, in order.
    QList<HotKey> registered;
    // The keys the conflict message names; empty: no message.
    QList<HotKey> named;
};

TEST(AppDelegateKeys, RegistersTheKeysOfEachConfigurationAndNamesExactlyTheRefusedOnes)
{
    const QList<KeyCase> cases{
        {"equal record and quick keys: one dictation key and the panel key",
         optionR,
         optionR,
         optionP,
         {},
         {optionR, optionP},
         {}},
        {"different keys: record, then quick, then panel",
         optionR,
         optionQ,
         optionP,
         {},
         {optionR, optionQ, optionP},
         {}},
        {"a refused quick key is the only one named",
         optionR,
         optionQ,
         optionP,
         {optionQ},
         {optionR, optionQ, optionP},
         {optionQ}},
        {"two refused keys are named in the order of registration",
         optionD,
         optionQ,
         optionP,
         {optionP, optionD},
         {optionD, optionQ, optionP},
         {optionD, optionP}},
        {"a refused dictation key does not stop the panel key",
         optionR,
         optionR,
         optionP,
         {optionR},
         {optionR, optionP},
         {optionR}},
    };
    // Each case gets a fresh fixture, so refused combinations, log entries and held keys never
    // carry into the next case.
    for (const KeyCase &keys : cases) {
        SCOPED_TRACE(keys.name);
        DelegateFixture world;
        for (const HotKey &key : keys.refused)
            world.backend->refused.insert({key.keyCode, key.modifiers});
        AppDelegate &delegate = world.make();
        delegate.settings().setRecordHotKey(keys.record);
        delegate.settings().setQuickHotKey(keys.quick);
        delegate.settings().setPanelHotKey(keys.panel);
        // Cleared after making the delegate and setting the keys, so only what start() logs is
        // compared.
        world.log->entries.clear();
        delegate.start();

        // Keeps only register lines, dropping the token read, the dictation, crash reporter and
        // mouse entries that start() also logs.
        QStringList registrations = world.log->entries.filter(QStringLiteral("register"));
        QStringList expected;
        for (const HotKey &key : keys.registered)
            expected << registration(key);
        EXPECT_EQ(registrations, expected);
        // A refused key is still attempted and logged but gets no id: in the fourth case 3
        // registered minus 2 named leaves 1 id.
        EXPECT_EQ(delegate.hotKeyIDs().size(), keys.registered.size() - keys.named.size());

        const DictationPhase &phase = delegate.dictation().phase();
        if (keys.named.isEmpty()) {
            EXPECT_EQ(phase.kind, DictationPhase::Kind::idle);
        } else {
            QStringList names;
            for (const HotKey &key : keys.named)
                names << key.displayString();
            // ASSERT rather than EXPECT, because failure is only set in the error phase and is
            // dereferenced next.
            ASSERT_EQ(phase.kind, DictationPhase::Kind::error);
            EXPECT_EQ(phase.failure->message, conflictMessage(names));
        }
    }
}

TEST(AppDelegateKeys, AllKeysAcceptedReportsAnEmptyListThatClearsAStandingConflict)
{
    DelegateFixture world;
    // Refused before the delegate exists, so start() meets the conflict on its first registration
    // pass.
    world.backend->refused.insert({optionQ.keyCode, optionQ.modifiers});
    AppDelegate &delegate = world.make();
    delegate.settings().setQuickHotKey(optionQ);
    delegate.start();
    ASSERT_EQ(delegate.dictation().phase().kind, DictationPhase::Kind::error);

    delegate.settings().setQuickHotKey(optionD);
    // The setting change only schedules re-registration; draining events runs it, and with nothing
    // refused the error phase returns to idle.
    test::drainEvents();
    EXPECT_EQ(delegate.dictation().phase().kind, DictationPhase::Kind::idle);
    // Three ids: the record, quick (now D) and panel keys all differ and none is refused.
    EXPECT_EQ(delegate.hotKeyIDs().size(), 3);
}

TEST(AppDelegateKeys, TwoTriggerSettingsChangedInOneTurnReRegisterOnceWithBothValues)
{
    DelegateFixture world;
    AppDelegate &delegate = world.start();
    // registrations() counts registration passes; start() made the first.
    ASSERT_EQ(delegate.registrations(), 1);
    world.log->entries.clear();

    delegate.settings().setRecordHotKey(optionD);
    delegate.settings().setQuickHotKey(optionQ);
    delegate.settings().setMouseButton(4);
    // Three setters in one turn have not registered anything yet.
    EXPECT_EQ(delegate.registrations(), 1) << "a change only schedules the re-registration";
    test::drainEvents();

    // Exactly one more pass for all three changes, and the log shows it used both new keys and the
    // new mouse button.
    EXPECT_EQ(delegate.registrations(), 2);
    const QStringList expected{registration(optionD), registration(optionQ),
                               registration(delegate.settings().panelHotKey()), QStringLiteral("mouse start 4")};
    EXPECT_EQ(world.log->entries, expected);
    // The backend holds three keys: the new record and quick keys and the unchanged panel key.
    EXPECT_EQ(world.backend->held.size(), 3u);

    // The next change is seen too.
    delegate.settings().setPanelHotKey(optionP);
    test::drainEvents();
    EXPECT_EQ(delegate.registrations(), 3);
}

TEST(AppDelegateKeys, EqualKeysGoThroughTheRouterAndDifferentKeysStartTheirOwnKinds)
{
    {
        SCOPED_TRACE("equal keys");
        DelegateFixture world;
        world.storage->stored = QStringLiteral("token-1");
        AppDelegate &delegate = world.start();
        // With equal record and quick keys a press goes to the trigger router, which leaves the
        // kind pending until release decides it.
        ASSERT_TRUE(world.backend->fire(delegate.settings().recordHotKey(), true));
        EXPECT_TRUE(delegate.triggers().triggerDown());
        EXPECT_EQ(delegate.dictation().kind(), DictationKind::pending);
        ASSERT_TRUE(world.backend->fire(delegate.settings().recordHotKey(), false));
        EXPECT_EQ(delegate.dictation().kind(), DictationKind::panel);
    }
    {
        SCOPED_TRACE("different keys");
        DelegateFixture world;
        world.storage->stored = QStringLiteral("token-1");
        AppDelegate &delegate = world.make();
        delegate.settings().setQuickHotKey(optionQ);
        delegate.start();
        ASSERT_TRUE(world.backend->fire(optionQ, true));
        EXPECT_TRUE(delegate.dictation().isBusy());
        EXPECT_EQ(delegate.dictation().kind(), DictationKind::quick);
        EXPECT_TRUE(delegate.triggers().triggerDown());
        // A second press while it runs is ignored.
        ASSERT_TRUE(world.backend->fire(optionQ, true));
        EXPECT_EQ(delegate.dictation().kind(), DictationKind::quick);
        ASSERT_TRUE(world.backend->fire(optionQ, false));
        EXPECT_FALSE(delegate.triggers().triggerDown());
        test::drainEvents();

        // A separate fixture so the quick dictation above cannot leave the first delegate busy for
        // this check.
        DelegateFixture other;
        other.storage->stored = QStringLiteral("token-1");
        AppDelegate &second = other.make();
        second.settings().setQuickHotKey(optionQ);
        second.start();
        // The ASSERT requires optionR to be held as the record key here; it starts a panel
        // dictation at once, with no pending step.
        ASSERT_TRUE(other.backend->fire(optionR, true));
        EXPECT_TRUE(second.dictation().isBusy());
        EXPECT_EQ(second.dictation().kind(), DictationKind::panel);
    }
}

TEST(AppDelegateKeys, PanelKeyShowsAHiddenPanelAndHidesAVisibleOne)
{
    DelegateFixture world;
    world.storage->stored = QStringLiteral("token-1");
    AppDelegate &delegate = world.start();
    const HotKey panelKey = delegate.settings().panelHotKey();
    // Each press toggles the panel: shown, hidden, shown again; the panel object exists after the
    // first press.
    ASSERT_TRUE(world.backend->fire(panelKey, true));
    ASSERT_NE(delegate.panel().panel(), nullptr);
    EXPECT_TRUE(delegate.panel().panel()->isVisible());
    ASSERT_TRUE(world.backend->fire(panelKey, true));
    EXPECT_FALSE(delegate.panel().panel()->isVisible());
    ASSERT_TRUE(world.backend->fire(panelKey, true));
    EXPECT_TRUE(delegate.panel().panel()->isVisible());
}

} // namespace
} // namespace quorvel
