/*
 * Exercises HotKeyCenter against the fake backend, which logs each register and unregister call as
 * text and lets a test deliver events by identifier. Each fixture test starts from a fresh backend
 * and center, registers keys with counting callbacks, then checks the drained call log and the
 * counters. The tests cover identifier allocation, pausing and resuming, event dispatch,
 * unregistering, handlers that change the center while running, switching backends, destruction
 * and the shared instance.
 */
#include "core/hotkeys/HotKeyCenter.h"

#include "FakeHotKeyBackend.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Calls = std::vector<std::string>;

// The expected logs show optionR as 15/2048 and optionShiftR as 15/2560.
const HotKey optionR{15, HotKey::optionMask};
const HotKey optionShiftR{15, HotKey::optionMask | HotKey::shiftMask};
const HotKey escape{53, 0};

class HotKeyCenterTest : public ::testing::Test {
protected:
    // Each call of the returned callback increments the caller's counter by reference, so the
    // counter must outlive any event fired at the center.
    std::function<void()> count(int &counter)
    {
        return [&counter] { ++counter; };
    }

    // Declared before center so that it is constructed first; center is initialised from it.
    std::shared_ptr<test::FakeHotKeyBackend> backend = std::make_shared<test::FakeHotKeyBackend>();
    HotKeyCenter center{backend};
};

TEST_F(HotKeyCenterTest, ARefusedKeyUsesUpItsIdentifierAndIsNotKept)
{
    backend->refused.insert({optionShiftR.keyCode, optionShiftR.modifiers});
    int presses = 0;
    EXPECT_EQ(center.registerHotKey(optionR, {}, count(presses)), 1u);
    // The refused key still uses up identifier 2, which is why escape gets 3.
    EXPECT_EQ(center.registerHotKey(optionShiftR, {}, count(presses)), std::nullopt);
    EXPECT_EQ(center.registerHotKey(escape, {}, count(presses)), 3u);
    EXPECT_EQ(backend->takeCalls(), Calls({"register 1 15/2048", "register 2 15/2560", "register 3 53/0"}));

    // The refused key was not stored: a later resume does not try it again.
    center.pause();
    center.resume();
    // Pausing withdraws only the registered keys 1 and 3, and resuming registers them again in the
    // same order.
    EXPECT_EQ(backend->takeCalls(), Calls({"unregister 1", "unregister 3", "register 1 15/2048", "register 3 53/0"}));
    backend->fire(2, true);
    EXPECT_EQ(presses, 0);
}

TEST_F(HotKeyCenterTest, AKeyRegisteredWhilePausedReachesTheSystemOnlyAtResume)
{
    int presses = 0;
    ASSERT_EQ(center.registerHotKey(optionR, {}, count(presses)), 1u);
    backend->takeCalls();
    center.pause();
    // A second pause is a no-op; the log holds a single unregister.
    center.pause();
    EXPECT_TRUE(center.isPaused());
    EXPECT_EQ(backend->takeCalls(), Calls({"unregister 1"}));

    const auto waiting = center.registerHotKey(escape, {}, count(presses));
    const auto dropped = center.registerHotKey(optionShiftR, {}, count(presses));
    EXPECT_EQ(waiting, 2u);
    EXPECT_EQ(dropped, 3u);
    // Keys added while paused only wait for resume, so dropping one makes no backend call.
    center.unregisterHotKey(dropped);
    EXPECT_TRUE(backend->takeCalls().empty());

    center.resume();
    EXPECT_FALSE(center.isPaused());
    EXPECT_EQ(backend->takeCalls(), Calls({"register 1 15/2048", "register 2 53/0"}));
    // Resuming when not paused sends nothing.
    center.resume();
    EXPECT_TRUE(backend->takeCalls().empty());

    backend->fire(2, true);
    EXPECT_EQ(presses, 1);
}

TEST_F(HotKeyCenterTest, AKeyRefusedAtResumeStaysKeptAndIsTriedAgainAtTheNextResume)
{
    int presses = 0;
    const auto id = center.registerHotKey(optionR, {}, count(presses));
    center.pause();
    backend->refused.insert({optionR.keyCode, optionR.modifiers});
    // The refused key is kept by the center but stays unregistered with the system.
    center.resume();
    backend->takeCalls();

    // Not registered, so pausing withdraws nothing.
    center.pause();
    EXPECT_TRUE(backend->takeCalls().empty());
    backend->refused.clear();
    center.resume();
    // The retried key keeps its original identifier, 1.
    EXPECT_EQ(backend->takeCalls(), Calls({"register " + std::to_string(*id) + " 15/2048"}));
    backend->fire(*id, true);
    EXPECT_EQ(presses, 1);
}

TEST_F(HotKeyCenterTest, DispatchRunsPressAndOnlyAnExistingReleaseCallback)
{
    int presses = 0, releases = 0, otherPresses = 0;
    // The second argument is the release callback and the third is the press callback.
    const auto quick = center.registerHotKey(optionR, count(releases), count(presses));
    const auto record = center.registerHotKey(escape, {}, count(otherPresses));
    backend->fire(*quick, true);
    backend->fire(*quick, false);
    // escape has no release callback, so this event runs nothing; identifiers 0 and 99 match no
    // key and are ignored.
    backend->fire(*record, false);
    backend->fire(0, true);
    backend->fire(99, false);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(otherPresses, 0);
}

TEST_F(HotKeyCenterTest, UnregisterWithdrawsOnlyWhatTheCenterHolds)
{
    int presses = 0;
    const auto id = center.registerHotKey(optionR, {}, count(presses));
    backend->takeCalls();
    center.unregisterHotKey(std::nullopt);
    center.unregisterHotKey(42);
    EXPECT_TRUE(backend->takeCalls().empty());
    center.unregisterHotKey(id);
    // Only the first unregister of a held identifier reaches the backend.
    center.unregisterHotKey(id);
    EXPECT_EQ(backend->takeCalls(), Calls({"unregister 1"}));
    backend->fire(*id, true);
    EXPECT_EQ(presses, 0);
}

// Run under the sanitizer build: the handler's own storage is destroyed while it runs.
TEST_F(HotKeyCenterTest, AHandlerMayUnregisterItselfAndRegisterOthersWhileItRuns)
{
    std::optional<quint32> self;
    std::optional<quint32> added;
    int addedPresses = 0;
    const QString captured = QStringLiteral("kept alive by the copy being called");
    self = center.registerHotKey(optionR, {}, [this, &self, &added, &addedPresses, captured] {
        center.unregisterHotKey(self);
        added = center.registerHotKey(escape, {}, [&addedPresses] { ++addedPresses; });
        // This check runs after the handler has removed its own stored entry; 35 is the length of
        // the captured literal.
        EXPECT_EQ(captured.size(), 35);
    });
    backend->fire(*self, true);
    ASSERT_TRUE(added);
    // The handler removed itself on its first run, so this event runs nothing and only escape's
    // press is counted.
    backend->fire(*self, true);
    backend->fire(*added, true);
    EXPECT_EQ(addedPresses, 1);
}

TEST_F(HotKeyCenterTest, IdentifiersAreNeverReused)
{
    const auto first = center.registerHotKey(optionR, {}, [] {});
    center.unregisterHotKey(first);
    // Identifier 1 is not handed out again after it is freed.
    const auto second = center.registerHotKey(optionR, {}, [] {});
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
}

TEST_F(HotKeyCenterTest, AnotherBackendTakesOverEveryKeptKeyUnderItsIdentifier)
{
    int presses = 0;
    center.registerHotKey(optionR, {}, count(presses));
    center.registerHotKey(escape, {}, count(presses));
    auto next = std::make_shared<test::FakeHotKeyBackend>();
    center.setBackend(next);
    EXPECT_EQ(backend->takeCalls(), Calls({"register 1 15/2048", "register 2 53/0", "unregister 1", "unregister 2"}));
    // The new backend receives every kept key under the same identifier, and the old one then
    // withdraws them.
    EXPECT_EQ(next->takeCalls(), Calls({"register 1 15/2048", "register 2 53/0"}));
    backend->fire(1, true);
    next->fire(2, true);
    // Only the event from the new backend is dispatched; the old backend's event adds nothing.
    EXPECT_EQ(presses, 1);
}

TEST(HotKeyCenterLifetime, DestroyingACenterWithdrawsItsKeysAndStopsEvents)
{
    auto backend = std::make_shared<test::FakeHotKeyBackend>();
    {
        HotKeyCenter center(backend);
        center.registerHotKey(optionR, {}, [] {});
        backend->takeCalls();
    }
    EXPECT_EQ(backend->takeCalls(), Calls({"unregister 1"}));
    // Destruction clears the handler that the center installed on the backend.
    EXPECT_FALSE(backend->handler);
}

TEST(HotKeyCenterShared, WithoutAnInstalledBackendEveryKeyIsRefused)
{
    // The shared center has no backend installed, so registration returns nullopt; every call
    // yields the same object.
    EXPECT_EQ(HotKeyCenter::shared().registerHotKey(optionR, {}, [] {}), std::nullopt);
    EXPECT_EQ(&HotKeyCenter::shared(), &HotKeyCenter::shared());
}

} // namespace
} // namespace quorvel
