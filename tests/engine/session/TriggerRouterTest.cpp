/*
 * Tests TriggerRouter's press, release and hold handling against a FakeDictationTarget, a fake
 * mouse trigger and a manual timer source, then DictationHotKeys' wiring of the record and quick
 * keys at a HotKeyCenter over a fake backend. Every test builds a fresh fixture, drives it with
 * presses, releases and timer advances, and compares the fake dictation's call log and the
 * router's flags. The state table plays short scripts of steps; the other tests cover the
 * consumed-press flag, reinstalling, and when the mouse trigger is started, refused or stopped.
 */
#include "engine/session/TriggerRouter.h"
#include "FakeDictationTarget.h"

#include "core/hotkeys/FakeHotKeyBackend.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "core/settings/AppSettings.h"
#include "engine/session/DictationHotKeys.h"
#include "support/ManualTimerSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace quorvel::test {
namespace {

using Kind = DictationKind;
using namespace std::chrono_literals;

// Logs each start and stop; start answers false while refuse is set, which the router treats as a
// trigger that did not install.
class FakeMouseTrigger : public MouseTrigger {
public:
    bool start(int button) override
    {
        calls << QStringLiteral("start %1").arg(button);
        return !refuse;
    }
    void stop() override { calls << QStringLiteral("stop"); }
    void setHandlers(Handlers h) override { handlers = std::move(h); }

    QStringList calls;
    Handlers handlers;
    bool refuse = false;
};

struct RouterFixture {
    // timing() runs inside router's initializer and reads timers, which is ready only because it
    // is declared above router; the trust lambda reads trusted on each call, so a test may change
    // it after construction.
    RouterFixture()
        : settings(defaults, false), router(
                                         dictation, settings, mouse, [this] { return trusted; }, timing())
    {
    }
    // Only the timer source is set; the hold time keeps its default, which the scripts show lies
    // above 100 ms and at most 300 ms.
    TriggerTiming timing()
    {
        TriggerTiming t;
        t.timers = timers;
        return t;
    }

    FakeDictationTarget dictation;
    MemoryDefaultsStore defaults;
    AppSettings settings;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<FakeMouseTrigger> mouse = std::make_shared<FakeMouseTrigger>();
    bool trusted = true;
    TriggerRouter router;
};

// One step of a trigger script.
enum class Step { press, release, wait100, wait300, quickRelease, endDictation };

// setUp may be empty; triggerDownAfter is the router's triggerDown() once all steps have run.
struct ScriptCase {
    const char *name;
    std::function<void(RouterFixture &)> setUp;
    QList<Step> steps;
    QStringList calls;
    bool triggerDownAfter;
};

void play(RouterFixture &f, Step step)
{
    switch (step) {
    case Step::press:
        f.router.press();
        return;
    case Step::release:
        f.router.release();
        return;
    case Step::wait100:
        f.timers->advance(100ms);
        return;
    case Step::wait300:
        f.timers->advance(300ms);
        return;
    case Step::quickRelease:
        f.router.quickKeyReleased();
        return;
    case Step::endDictation:
        // Clears busy without any call to the router, as a dictation that ends on its own while
        // the trigger is still held.
        f.dictation.busy = false;
        return;
    }
}

TEST(TriggerRouterTest, StateTable)
{
    // Returns a setUp that puts the fake in the middle of a dictation of the given kind before the
    // first step.
    const auto busyWith = [](Kind kind) {
        return [kind](RouterFixture &f) {
            f.dictation.busy = true;
            f.dictation.currentKind = kind;
        };
    };
    // Tap trace: press starts pending, 100 ms stays short of the hold, the release resolves it to
    // panel and disarms the timer, so the later 300 ms adds nothing. Hold trace: 300 ms reaches
    // the hold and resolves quick, and the release then stops it.
    const std::vector<ScriptCase> cases = {
        {"tap makes a panel dictation that keeps recording",
         {},
         {Step::press, Step::wait100, Step::release, Step::wait300},
         {"start pending", "resolve panel"},
         false},
        {"the next press stops it and its release does nothing",
         {},
         {Step::press, Step::release, Step::press, Step::release},
         {"start pending", "resolve panel", "stop"},
         false},
        {"hold makes a quick dictation, its release stops it",
         {},
         {Step::press, Step::wait300, Step::release},
         {"start pending", "resolve quick", "stop"},
         false},
        {"repeats while held are ignored",
         {},
         {Step::press, Step::press, Step::wait100, Step::press, Step::wait300},
         {"start pending", "resolve quick"},
         true},
        {"press while quick does nothing, nor its release",
         busyWith(Kind::quick),
         {Step::press, Step::release},
         {},
         false},
        {"press while pending stops it", busyWith(Kind::pending), {Step::press, Step::release}, {"stop"}, false},
        {"quick-key release stops a quick dictation", busyWith(Kind::quick), {Step::quickRelease}, {"stop"}, false},
        {"quick-key release leaves a panel dictation alone", busyWith(Kind::panel), {Step::quickRelease}, {}, false},
        {"released before the hold: the timer never fires",
         {},
         {Step::press, Step::release, Step::wait300, Step::wait300},
         {"start pending", "resolve panel"},
         false},
        {"lost release: the next press after the dictation ended starts anew",
         {},
         {Step::press, Step::wait300, Step::endDictation, Step::press, Step::wait300},
         {"start pending", "resolve quick", "start pending", "resolve quick"},
         true},
        {"lost release: a press while its dictation still runs is ignored",
         {},
         {Step::press, Step::wait300, Step::press},
         {"start pending", "resolve quick"},
         true},
    };
    // A new fixture per case keeps the fake's calls and busy state from leaking between scripts.
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.name);
        RouterFixture f;
        if (c.setUp)
            c.setUp(f);
        for (const Step step : c.steps)
            play(f, step);
        EXPECT_EQ(f.dictation.calls, c.calls);
        EXPECT_EQ(f.router.triggerDown(), c.triggerDownAfter);
    }
}

// With the fake's default panel kind the first press stops the busy dictation and is consumed; the
// fake's stop clears busy, so the second press starts anew, clears the flag and arms the hold
// timer, and its early release disarms it.
TEST(TriggerRouterTest, ConsumedPressIsClearedByTheNextPress)
{
    RouterFixture f;
    f.dictation.busy = true;
    f.router.press();
    EXPECT_TRUE(f.router.pressConsumed());
    f.router.release();
    f.router.press();
    EXPECT_FALSE(f.router.pressConsumed());
    EXPECT_TRUE(f.router.isHoldTimerArmed());
    f.router.release();
    EXPECT_FALSE(f.router.isHoldTimerArmed());
}

// start() forgets the held trigger and its armed timer, so a full second later no resolve follows
// the first "start pending".
TEST(TriggerRouterTest, ReinstallingForgetsAHeldTrigger)
{
    RouterFixture f;
    f.router.press();
    f.dictation.busy = false;
    f.router.start();
    EXPECT_FALSE(f.router.triggerDown());
    EXPECT_FALSE(f.router.isHoldTimerArmed());
    f.timers->advance(1s);
    EXPECT_EQ(f.dictation.calls, QStringList{"start pending"});
}

TEST(TriggerRouterTest, MouseTriggerFollowsTheSettingAndTheTrust)
{
    struct Case {
        const char *name;
        std::optional<int> button;
        bool trusted;
        bool refuse;
        QStringList calls;
        bool installed;
    };
    // The mouse trigger is started only when a button is set and the trust check answers true; a
    // refused start is tried but leaves it uninstalled.
    const QList<Case> cases = {
        {"no button", std::nullopt, true, false, {}, false},
        {"not trusted", 3, false, false, {}, false},
        {"installed", 3, true, false, {"start 3"}, true},
        {"refused", 4, true, true, {"start 4"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RouterFixture f;
        f.settings.setMouseButton(c.button);
        f.trusted = c.trusted;
        f.mouse->refuse = c.refuse;
        f.router.start();
        EXPECT_EQ(f.mouse->calls, c.calls);
        EXPECT_EQ(f.router.isMouseTriggerInstalled(), c.installed);
    }
}

// The mouse handlers act like a key: a press held 300 ms resolves quick and the release stops it.
TEST(TriggerRouterTest, MouseButtonDrivesTheRouterAndIsReplacedOnEveryStart)
{
    RouterFixture f;
    f.settings.setMouseButton(2);
    f.router.start();
    f.mouse->handlers.press();
    f.timers->advance(300ms);
    f.mouse->handlers.release();
    EXPECT_EQ(f.dictation.calls, (QStringList{"start pending", "resolve quick", "stop"}));

    // With the button cleared, the next start stops the old trigger and starts none, while
    // mouseButton() still answers 2.
    f.settings.setMouseButton(std::nullopt);
    f.router.start();
    EXPECT_EQ(f.mouse->calls, (QStringList{"start 2", "stop"}));
    EXPECT_FALSE(f.router.isMouseTriggerInstalled());
    EXPECT_EQ(f.router.mouseButton(), 2);
}

// The wiring of the keys at the hot-key center.
struct KeysFixture : RouterFixture {
    // backend is declared before center, and keys after the base fixture's settings, router and
    // dictation, so each exists before it is passed on.
    KeysFixture() : center(backend), keys(center, settings, router, dictation) {}
    std::shared_ptr<FakeHotKeyBackend> backend = std::make_shared<FakeHotKeyBackend>();
    HotKeyCenter center;
    DictationHotKeys keys;
};

TEST(DictationHotKeysTest, SameRecordAndQuickKeyIsOneDictationKey)
{
    KeysFixture f;
    // With default settings only one key is registered, and its down and up go through the
    // router's hold, as in the state table.
    EXPECT_TRUE(f.keys.install().isEmpty());
    ASSERT_EQ(f.backend->calls.size(), 1u);
    f.backend->fire(1, true);
    f.timers->advance(300ms);
    f.backend->fire(1, false);
    EXPECT_EQ(f.dictation.calls, (QStringList{"start pending", "resolve quick", "stop"}));
}

// With a separate quick key two keys register, with ids 1 and 2; the record key only toggles,
// while the quick key starts quick at once, ignores its repeated press and stops on release.
TEST(DictationHotKeysTest, SeparateKeysToggleAndHoldQuick)
{
    KeysFixture f;
    f.settings.setQuickHotKey(HotKey{HotKey::keyCodeSpace, HotKey::controlMask});
    EXPECT_TRUE(f.keys.install().isEmpty());
    ASSERT_EQ(f.backend->calls.size(), 2u);
    f.backend->fire(1, true);
    f.backend->fire(1, false);
    EXPECT_EQ(f.dictation.calls, QStringList{"toggle"});

    f.dictation.calls.clear();
    f.backend->fire(2, true);
    EXPECT_TRUE(f.router.triggerDown());
    f.backend->fire(2, true);
    f.backend->fire(2, false);
    EXPECT_EQ(f.dictation.calls, (QStringList{"start quick", "stop"}));
    EXPECT_FALSE(f.router.triggerDown());
}

// The refused quick key is reported by its display string, and the next install unregisters the
// key that the first install got.
TEST(DictationHotKeysTest, RefusedKeysAreNamedAndReinstallGivesBackTheOldOnes)
{
    KeysFixture f;
    const HotKey quick{HotKey::keyCodeSpace, HotKey::controlMask};
    f.settings.setQuickHotKey(quick);
    f.backend->refused.insert({quick.keyCode, quick.modifiers});
    EXPECT_EQ(f.keys.install(), QStringList{quick.displayString()});
    f.backend->takeCalls();
    f.keys.install();
    EXPECT_THAT(f.backend->calls, ::testing::Contains("unregister 1"));
}

} // namespace
} // namespace quorvel::test
