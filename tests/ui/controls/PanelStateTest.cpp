/*
 * Tests PanelState, which reads its sidebar flag and settings topic from a DefaultsStore when it
 * is created and writes them back on every setter call. It emits change signals, or calls its
 * std::function callbacks, only when a value actually changes. The trust predicate given to the
 * constructor is asked again by refreshTrust. Other tests cover opening a new mode against
 * AppSettings, the sidebar toggle's animation duration, and the copied-target flash, whose length
 * PanelStateTiming sets.
 */
#include "base/DefaultsStore.h"
#include "core/settings/AppSettings.h"
#include "ui/controls/PanelState.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

using namespace std::chrono_literals;

// Counts the writes, so a write of an unchanged value is seen.
class CountingDefaults final : public DefaultsStore {
public:
    // Reads and removals go straight to the in-memory store; only setValue is counted.
    std::optional<DefaultsValue> value(const QString &key) const override { return m_store.value(key); }
    void setValue(const QString &key, const DefaultsValue &value) override
    {
        // Counting per key means rewriting an unchanged value still shows as a second write.
        ++writes[key];
        m_store.setValue(key, value);
    }
    void remove(const QString &key) override { m_store.remove(key); }

    QMap<QString, int> writes;

private:
    MemoryDefaultsStore m_store;
};

struct StoredTopicCase {
    std::optional<DefaultsValue> stored;
    SettingsTopic expected;
};

TEST(PanelState, ReadsTheStoredTopicAndFallsBackToAccount)
{
    // A missing value, a wrong case, an empty string and an integer all fall back to account.
    const std::vector<StoredTopicCase> cases{
        {std::nullopt, SettingsTopic::account},
        {DefaultsValue(QStringLiteral("microphone")), SettingsTopic::microphone},
        {DefaultsValue(QStringLiteral("app")), SettingsTopic::app},
        {DefaultsValue(QStringLiteral("Microphone")), SettingsTopic::account},
        {DefaultsValue(QStringLiteral("")), SettingsTopic::account},
        {DefaultsValue(qint64(2)), SettingsTopic::account},
    };
    for (const auto &c : cases) {
        CountingDefaults defaults;
        if (c.stored)
            defaults.setValue(PanelState::settingsTopicKey, *c.stored);
        // Clears the seeding write so only writes made by the PanelState constructor would be
        // counted.
        defaults.writes.clear();
        const PanelState state(defaults, [] { return true; });
        EXPECT_EQ(state.settingsTopic(), c.expected);
        EXPECT_FALSE(state.sidebarOpen());
        EXPECT_FALSE(state.showingSettings());
        EXPECT_TRUE(state.isTrusted());
        EXPECT_TRUE(defaults.writes.isEmpty()) << "creation writes nothing";
    }
}

TEST(PanelState, TopicRawValuesRoundTripExactly)
{
    for (const SettingsTopic topic : allSettingsTopics)
        EXPECT_EQ(settingsTopicFromRawValue(rawValue(topic)), topic);
    // A trailing space and upper case both fail, so only the exact raw value matches.
    EXPECT_EQ(settingsTopicFromRawValue(u"account "), std::nullopt);
    EXPECT_EQ(settingsTopicFromRawValue(u"ACCOUNT"), std::nullopt);
}

TEST(PanelState, StoresSidebarAndTopicOnEveryWriteButSignalsOnlyChanges)
{
    CountingDefaults defaults;
    // Seeded true so that setSidebarOpen(true) below rewrites an unchanged value.
    defaults.setValue(PanelState::sidebarOpenKey, true);
    defaults.writes.clear();
    PanelState state(defaults, [] { return false; });
    ASSERT_TRUE(state.sidebarOpen());
    QSignalSpy sidebar(&state, &PanelState::sidebarOpenChanged);
    QSignalSpy topic(&state, &PanelState::settingsTopicChanged);

    // Both calls repeat the current values (the seeded open sidebar and the fallback account
    // topic), so each is stored once and neither emits a signal.
    state.setSidebarOpen(true);
    state.setSettingsTopic(SettingsTopic::account);
    EXPECT_EQ(defaults.writes.value(PanelState::sidebarOpenKey), 1);
    EXPECT_EQ(defaults.writes.value(PanelState::settingsTopicKey), 1);
    EXPECT_EQ(sidebar.count(), 0);
    EXPECT_EQ(topic.count(), 0);

    state.setSidebarOpen(false);
    state.setSettingsTopic(SettingsTopic::modes);
    EXPECT_EQ(defaults.flag(PanelState::sidebarOpenKey), false);
    EXPECT_EQ(defaults.text(PanelState::settingsTopicKey), QStringLiteral("modes"));
    EXPECT_EQ(sidebar.count(), 1);
    EXPECT_EQ(topic.count(), 1);
}

TEST(PanelState, SettingsCallbackRunsOnlyOnARealChange)
{
    MemoryDefaultsStore defaults;
    PanelState state(defaults, [] { return true; });
    std::vector<bool> told;
    state.onSettingsChange = [&](bool showing) { told.push_back(showing); };
    // Showing starts false, so the first call is no change and only the two real transitions reach
    // the callback.
    state.setShowingSettings(false);
    state.setShowingSettings(true);
    state.setShowingSettings(true);
    state.setShowingSettings(false);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST(PanelState, RefreshTrustReportsOnlyAChange)
{
    MemoryDefaultsStore defaults;
    bool trusted = false;
    PanelState state(defaults, [&] { return trusted; });
    std::vector<bool> told;
    state.onTrustChange = [&](bool value) { told.push_back(value); };
    QSignalSpy changed(&state, &PanelState::isTrustedChanged);

    // The predicate still returns false, as it did at construction, so nothing is reported.
    state.refreshTrust();
    EXPECT_TRUE(told.empty());
    trusted = true;
    state.refreshTrust();
    // The second refresh finds trust unchanged and adds nothing.
    state.refreshTrust();
    EXPECT_TRUE(state.isTrusted());
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_EQ(changed.count(), 1);
}

TEST(PanelState, OpenNewModeAddsAModeUntilFiveExist)
{
    MemoryDefaultsStore defaults;
    AppSettings settings(defaults, false);
    PanelState state(defaults, [] { return true; });
    int keyboardRequests = 0;
    int settingsOpened = 0;
    state.requestKeyboard = [&] { ++keyboardRequests; };
    state.onSettingsChange = [&](bool showing) { settingsOpened += showing ? 1 : 0; };

    // Each call below the limit adds one mode and sets editingModeID to the newest mode's id.
    for (int i = 0; i < AppSettings::maximumCustomModes; ++i) {
        state.openNewMode(settings);
        ASSERT_EQ(settings.customModes().size(), i + 1);
        EXPECT_EQ(state.editingModeID(), settings.customModes().last().id);
    }
    // At the limit no mode is added and editingModeID is cleared, but the modes topic is still
    // stored and settings are shown.
    state.openNewMode(settings);
    EXPECT_EQ(settings.customModes().size(), AppSettings::maximumCustomModes);
    EXPECT_EQ(state.editingModeID(), std::nullopt);
    EXPECT_EQ(state.settingsTopic(), SettingsTopic::modes);
    EXPECT_EQ(defaults.text(PanelState::settingsTopicKey), QStringLiteral("modes"));
    EXPECT_TRUE(state.showingSettings());
    // Settings are reported shown once, since the later calls find them already showing.
    EXPECT_EQ(settingsOpened, 1);
    // The keyboard is requested on every call, including the one that added nothing, which makes
    // the limit plus one.
    EXPECT_EQ(keyboardRequests, AppSettings::maximumCustomModes + 1);
}

TEST(PanelState, ToggleSidebarStoresThenTellsTheWindowWithTheFrameAnimation)
{
    MemoryDefaultsStore defaults;
    PanelState state(defaults, [] { return true; });
    QSignalSpy changed(&state, &PanelState::sidebarOpenChanged);
    // No onSidebarChange is set yet, so only the stored flag and the signal change.
    state.toggleSidebar(); // no window callback yet: only the flag
    EXPECT_TRUE(state.sidebarOpen());
    EXPECT_EQ(defaults.flag(PanelState::sidebarOpenKey), true);

    std::vector<bool> told;
    state.onSidebarChange = [&](bool open) {
        told.push_back(open);
        // Checked inside the callback, so the test fails if the store is written after the window
        // is told.
        EXPECT_EQ(defaults.flag(PanelState::sidebarOpenKey), open) << "stored before the window hears";
    };
    state.toggleSidebar();
    EXPECT_EQ(told, std::vector<bool>{false});
    // Both toggles emit the signal whether or not the callback is set; the second carries the
    // 200ms animation.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).value<std::chrono::milliseconds>(), 200ms);
}

// A probe timer started between two flashes fires after the first flash's timer and before the second's
// (equal single-shot timers fire in the order they were started), so it sees what the first clear left.
std::optional<CopyTarget> copiedBetweenTheTwoClears(PanelState &state, const CopyTarget &first,
                                                    const CopyTarget &second, std::chrono::milliseconds flash)
{
    // The outer optional records whether the probe ran; the inner one is the copied target it saw.
    std::optional<std::optional<CopyTarget>> seen;
    state.flashCopied(first);
    // Started between the two flashes with the same length, so it runs right after the first
    // flash's clear.
    QTimer::singleShot(flash, &state, [&] { seen = state.copied(); });
    state.flashCopied(second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.has_value(); }, 5000));
    // If the wait timed out, the missing outer value comes back as nullopt.
    return seen.value_or(std::nullopt);
}

TEST(PanelState, CopiedFlashKeepsTheNewestTargetForItsOwnTime)
{
    MemoryDefaultsStore defaults;
    // PanelStateTiming{50ms} sets the flash length, so each clear is due 50ms after its flash.
    PanelState state(defaults, [] { return true; }, PanelStateTiming{50ms});
    const auto a = CopyTarget::record(QUuid::createUuid());
    // The source of the same record, which is a different target from a.
    const auto b = CopyTarget::source(a.recordID);
    QSignalSpy changed(&state, &PanelState::copiedChanged);

    EXPECT_EQ(copiedBetweenTheTwoClears(state, a, b, 50ms), b) << "the first clear leaves a newer target";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state.copied(); }, 5000));
    // Three changes: set to a, set to b, and b's clear; the first clear, finding b, emits nothing.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(0).value<std::chrono::milliseconds>(), 180ms);
    EXPECT_EQ(changed.at(2).at(0).value<std::chrono::milliseconds>(), 250ms);
}

TEST(PanelState, TheSameTargetFlashedTwiceClearsWithTheFirstFlash)
{
    MemoryDefaultsStore defaults;
    PanelState state(defaults, [] { return true; }, PanelStateTiming{50ms});
    const auto a = CopyTarget::record(QUuid::createUuid());
    QSignalSpy changed(&state, &PanelState::copiedChanged);

    // With the same target twice, the first timer clears it, so the second flash does not extend
    // it.
    EXPECT_EQ(copiedBetweenTheTwoClears(state, a, a, 50ms), std::nullopt);
    EXPECT_EQ(changed.count(), 2) << "set once, cleared once";
}

} // namespace
} // namespace quorvel::ui
