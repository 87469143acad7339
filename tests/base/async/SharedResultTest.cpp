/*
 * Exercises SharedResult, a one-shot result that many coroutines can await. set or fail settles it
 * once, and every awaiter then resumes on a later event-loop turn, never inside the settling call.
 * A waiter may pass a stop token and a hook: stopping runs the hook on the waiting thread and
 * resumes only that waiter, as cancelled, on a later turn, leaving the result and the other
 * waiters alone. An already settled result answers a new wait at once, even when that wait's stop
 * was already requested.
 */
#include "base/async/SharedResult.h"

#include "support/Capture.h"
#include "support/EventLoop.h"

#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace quorvel {
namespace {

using test::capture;
using test::drainEvents;
using test::runUntil;

TEST(SharedResult, EveryAwaiterGetsTheValueOnALaterTurnAndACancelledOneLeavesAlone)
{
    SharedResult<QString> result;
    std::stop_source leave;
    int hookRuns = 0;
    auto first = capture(result.wait());
    // Only this awaiter carries a stop token and a hook that counts its calls.
    auto leaving = capture(result.wait(leave.get_token(), [&] { ++hookRuns; }));
    auto third = capture(result.wait());

    leave.request_stop();
    // The hook ran synchronously inside request_stop on this thread, exactly once.
    EXPECT_EQ(hookRuns, 1);
    EXPECT_FALSE(leaving->done) << "a cancelled awaiter must not resume inside request_stop()";

    result.set(QStringLiteral("токен"));
    EXPECT_FALSE(first->done) << "awaiters must not resume inside set()";
    EXPECT_FALSE(third->done);

    // The stopped awaiter still ends as cancelled, even though set() happened before it was
    // resumed; the other two get the value.
    ASSERT_TRUE(runUntil([&] { return first->done && leaving->done && third->done; }));
    EXPECT_TRUE(leaving->cancelled());
    EXPECT_EQ(first->value, QStringLiteral("токен"));
    EXPECT_EQ(third->value, QStringLiteral("токен"));
    // The value arriving does not call the hook again.
    EXPECT_EQ(hookRuns, 1);
}

TEST(SharedResult, TheFirstOutcomeWinsAndErrorsReachEveryAwaiter)
{
    SharedResult<int> result;
    auto first = capture(result.wait());
    auto second = capture(result.wait());

    result.fail(std::runtime_error("нет сети"));
    // This set is ignored because fail already settled the result, so both waiters see the error
    // text rather than 7.
    result.set(7);
    ASSERT_TRUE(runUntil([&] { return first->done && second->done; }));
    EXPECT_EQ(first->errorText(), "нет сети");
    EXPECT_EQ(second->errorText(), "нет сети");
    EXPECT_EQ(describeError(result.error()), std::string("нет сети"));

    // late->done is true straight after capture, which shows the wait completed without a turn of
    // the loop.
    auto late = capture(result.wait());
    EXPECT_TRUE(late->done) << "a settled result answers without suspending";
    EXPECT_EQ(late->errorText(), "нет сети");
}

TEST(SharedResult, ASettledValueWinsOverAnAlreadyRequestedStop)
{
    SharedResult<int> result;
    result.set(3);
    std::stop_source stop;
    stop.request_stop();
    int hookRuns = 0;
    // The settled value takes priority over the stop: the wait returns 3 at once and never calls
    // the hook.
    auto late = capture(result.wait(stop.get_token(), [&] { ++hookRuns; }));
    EXPECT_TRUE(late->done);
    EXPECT_EQ(late->value, 3);
    EXPECT_EQ(hookRuns, 0);
}

TEST(SharedResult, AStopRequestedBeforeTheWaitCancelsItOnALaterTurn)
{
    SharedResult<void> result;
    std::stop_source stop;
    stop.request_stop();
    int hookRuns = 0;
    // With the stop already requested, wait runs the hook during the call but completes the
    // awaiter only on a later turn.
    auto waiting = capture(result.wait(stop.get_token(), [&] { ++hookRuns; }));
    EXPECT_EQ(hookRuns, 1);
    EXPECT_FALSE(waiting->done);
    ASSERT_TRUE(runUntil([&] { return waiting->done; }));
    EXPECT_TRUE(waiting->cancelled());
}

TEST(SharedResult, AStopFromAnotherThreadIsHandledOnTheWaitingThread)
{
    SharedResult<int> result;
    std::stop_source stop;
    QThread *hookThread = nullptr;
    auto waiting = capture(result.wait(stop.get_token(), [&] { hookThread = QThread::currentThread(); }));

    // The other thread is joined before the loop runs, yet the hook must execute on the test
    // thread, as the final check on hookThread shows.
    std::thread([&] { stop.request_stop(); }).join();
    ASSERT_TRUE(runUntil([&] { return waiting->done; }));
    EXPECT_TRUE(waiting->cancelled());
    EXPECT_EQ(hookThread, QThread::currentThread());

    // The result itself is untouched by one awaiter's stop.
    result.set(1);
    // No runUntil is needed here: the result is settled, so the new wait completes inside capture.
    auto after = capture(result.wait());
    EXPECT_EQ(after->value, 1);
}

TEST(SharedResult, AHookThatSettlesTheResultStillCancelsItsOwnAwaiter)
{
    // Like aborting a network reply, which emits its end at once.
    SharedResult<int> result;
    std::stop_source stop;
    auto other = capture(result.wait());
    // The hook settles the result from inside request_stop. The stopped awaiter must still end
    // cancelled, while the other awaiter receives 9.
    auto waiting = capture(result.wait(stop.get_token(), [&] { result.set(9); }));
    stop.request_stop();
    ASSERT_TRUE(runUntil([&] { return waiting->done && other->done; }));
    EXPECT_TRUE(waiting->cancelled());
    EXPECT_EQ(other->value, 9);
}

} // namespace
} // namespace quorvel
