/*
 * Tests race(), withTimeout() and sleepFor() using Contender, a task that blocks on a SharedResult
 * gate and records in shared flags whether it started, was cancelled and ended. race() gives a
 * variant whose index names the first side to finish. It cancels the other side through its stop
 * token and waits for it before returning, and an error or an outer stop also ends it.
 * withTimeout() takes a callable with a stop token, one without, or a running task. It yields an
 * empty optional at the limit, or a bool for void work.
 */
#include "base/async/Race.h"
#include "base/async/SharedResult.h"
#include "base/async/Sleep.h"
#include "base/async/WithTimeout.h"

#include "support/Capture.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using test::capture;
using test::drainEvents;
using test::runUntil;

// One side of a race: waits on a gate the test opens, and tells how it ended.
struct Contender {
    SharedResult<int> gate;
    // The flags are shared so the test can still read them after the coroutine, which holds its
    // own copies, has ended or been left behind.
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    std::shared_ptr<bool> ended = std::make_shared<bool>(false);
    std::shared_ptr<bool> started = std::make_shared<bool>(false);
    bool failsWhenCancelled = false;

    // Static and taking everything by value, so the coroutine frame owns its state instead of
    // referring to a Contender that may go out of scope first.
    static QCoro::Task<int> body(SharedResult<int> gate, std::shared_ptr<bool> cancelled, std::shared_ptr<bool> ended,
                                 std::shared_ptr<bool> started, bool failsWhenCancelled, std::stop_token stop)
    {
        *started = true;
        // The destructor sets ended, so it is recorded however the body leaves: by return, by
        // cancellation or by the replacement error.
        struct MarkEnded {
            std::shared_ptr<bool> ended;
            ~MarkEnded() { *ended = true; }
        } mark{ended};
        try {
            int value = co_await gate.wait(stop);
            co_return value;
        } catch (const Cancelled &) {
            *cancelled = true;
            // Replacing Cancelled with a runtime error lets a test show that a loser's late error
            // does not become the race's outcome.
            if (failsWhenCancelled)
                throw std::runtime_error("поздняя ошибка");
            throw;
        }
    }

    // Returns a factory that captures by copy; race and withTimeout call it with their stop token
    // to start the body.
    auto work()
    {
        return [gate = gate, cancelled = cancelled, ended = ended, started = started, fails = failsWhenCancelled](
                   std::stop_token stop) { return body(gate, cancelled, ended, started, fails, stop); };
    }
};

TEST(Race, TheFirstToEndWinsAndTheLoserIsCancelledAndAwaited)
{
    for (const int winnerIndex : {0, 1}) {
        SCOPED_TRACE(winnerIndex);
        Contender first;
        Contender second;
        // Only the second fails when cancelled, so when index 0 wins, race must absorb the loser's
        // error.
        second.failsWhenCancelled = true;
        Contender &loser = winnerIndex == 0 ? second : first;
        bool loserEndedFirst = false;
        // The hook reads loser.ended when the race completes, which shows whether the loser had
        // finished first.
        auto result = capture(race(first.work(), second.work()), [&] { loserEndedFirst = *loser.ended; });
        drainEvents();

        (winnerIndex == 0 ? first : second).gate.set(10 + winnerIndex);
        ASSERT_TRUE(runUntil([&] { return result->done; }));
        ASSERT_FALSE(result->error) << result->errorText();
        ASSERT_EQ(result->value->index(), std::size_t(winnerIndex));
        EXPECT_EQ(winnerIndex == 0 ? std::get<0>(*result->value) : std::get<1>(*result->value), 10 + winnerIndex);

        EXPECT_TRUE(*loser.cancelled);
        EXPECT_TRUE(loserEndedFirst) << "the loser must have ended before race() returns";
    }
}

QCoro::Task<int> failAtOnce()
{
    // The throw comes before any suspension, so the failure is known as soon as the first side
    // starts.
    throw std::runtime_error("отказ");
    co_return 0;
}

TEST(Race, AnErrorThatComesFirstIsTheOutcome)
{
    Contender slow;
    auto result = capture(race([] { return failAtOnce(); }, slow.work()));
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    EXPECT_EQ(result->errorText(), "отказ");
    // Decided before the other could start: it never runs.
    EXPECT_FALSE(*slow.started);
}

TEST(Race, AnOuterStopCancelsBoth)
{
    Contender first;
    Contender second;
    std::stop_source stop;
    auto result = capture(race(first.work(), second.work(), stop.get_token()));
    drainEvents();

    stop.request_stop();
    EXPECT_FALSE(result->done);
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    EXPECT_TRUE(result->cancelled());
    EXPECT_TRUE(*first.cancelled);
    EXPECT_TRUE(*second.cancelled);
}

TEST(WithTimeout, GivesTheValueWhenTheWorkEndsInTime)
{
    Contender work;
    auto result = capture(withTimeout(work.work(), 10s));
    drainEvents();
    work.gate.set(4);
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    EXPECT_EQ(result->value, std::optional<int>(4));
}

TEST(WithTimeout, GivesNothingAndCancelsTheWorkWhenTimeRunsOut)
{
    Contender work;
    auto result = capture(withTimeout(work.work(), 5ms));
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    ASSERT_FALSE(result->error) << result->errorText();
    ASSERT_TRUE(result->value.has_value());
    EXPECT_EQ(*result->value, std::nullopt);
    // Asked to stop at the limit; it ends on its own soon after.
    ASSERT_TRUE(runUntil([&] { return *work.ended; }));
    EXPECT_TRUE(*work.cancelled);
}

// Work that no stop token reaches, as a Qt or QCoro awaitable: it ends when its gate opens.
QCoro::Task<int> deafWait(SharedResult<int> gate, std::shared_ptr<bool> ended)
{
    // gate.wait() without a token cannot be cancelled, so this work runs on until the gate opens.
    int value = co_await gate.wait();
    *ended = true;
    co_return value;
}

TEST(WithTimeout, ReturnsAtTheLimitWhenTheWorkIgnoresItsStop)
{
    for (const bool asTask : {false, true}) {
        SCOPED_TRACE(asTask ? "running task" : "callable without a token");
        SharedResult<int> gate;
        auto ended = std::make_shared<bool>(false);
        std::shared_ptr<test::Captured<std::optional<int>>> result;
        if (asTask)
            result = capture(withTimeout(deafWait(gate, ended), 20ms));
        else
            result = capture(withTimeout([gate, ended] { return deafWait(gate, ended); }, 20ms));
        // withTimeout must return at the 20 ms limit instead of waiting for work that ignores its
        // stop.
        ASSERT_TRUE(runUntil([&] { return result->done; }, 5s)) << "must not wait for the work";
        ASSERT_FALSE(result->error) << result->errorText();
        EXPECT_EQ(*result->value, std::nullopt);
        EXPECT_FALSE(*ended);

        // The work left behind ends safely in the background.
        gate.set(3);
        ASSERT_TRUE(runUntil([&] { return *ended; }));
    }
}

TEST(WithTimeout, LimitsBeyondAnIntOfMillisecondsAreKept)
{
    // 2^32 + 5 ms is about 49.7 days. Cut to 32 bits it would become 5 ms and fire before the 50
    // ms reference sleep.
    constexpr std::chrono::milliseconds beyondInt((std::int64_t(1) << 32) + 5);
    std::stop_source stop;
    auto longSleep = capture(sleepFor(beyondInt, stop.get_token()));
    Contender work;
    auto limited = capture(withTimeout(work.work(), beyondInt));
    auto reference = capture(sleepFor(50ms));
    ASSERT_TRUE(runUntil([&] { return reference->done; }));
    drainEvents();
    EXPECT_FALSE(longSleep->done);
    EXPECT_FALSE(limited->done);

    work.gate.set(9);
    stop.request_stop();
    ASSERT_TRUE(runUntil([&] { return limited->done && longSleep->done; }));
    // The outer optional comes from capture and the inner one holds 9, because the work ended
    // before the limit.
    EXPECT_EQ(limited->value, std::optional<std::optional<int>>(9));
    EXPECT_TRUE(longSleep->cancelled());
}

QCoro::Task<void> pause(std::chrono::milliseconds duration, std::stop_token stop)
{
    co_await sleepFor(duration, stop);
}

TEST(WithTimeout, VoidWorkTellsWhetherItEndedInTime)
{
    struct Case {
        std::chrono::milliseconds work;
        std::chrono::milliseconds limit;
        bool inTime;
    };
    // Zero-length work under a 10 s limit ends in time and gives true; 10 s of work under a 5 ms
    // limit gives false.
    for (const Case &c : {Case{0ms, 10s, true}, Case{10s, 5ms, false}}) {
        SCOPED_TRACE(c.inTime);
        auto result = capture(withTimeout([d = c.work](std::stop_token stop) { return pause(d, stop); }, c.limit));
        ASSERT_TRUE(runUntil([&] { return result->done; }));
        ASSERT_FALSE(result->error) << result->errorText();
        EXPECT_EQ(*result->value, c.inTime);
    }
}

TEST(Sleep, EndsAfterItsDurationOrAtOnceWhenCancelled)
{
    auto elapsed = capture(sleepFor(30ms));
    drainEvents();
    EXPECT_FALSE(elapsed->done);
    ASSERT_TRUE(runUntil([&] { return elapsed->done; }));
    EXPECT_FALSE(elapsed->error);

    std::stop_source stop;
    // An hour-long sleep stopped after one turn must end as cancelled well within the 2 s wait.
    auto cancelled = capture(sleepFor(1h, stop.get_token()));
    drainEvents();
    stop.request_stop();
    EXPECT_FALSE(cancelled->done);
    ASSERT_TRUE(runUntil([&] { return cancelled->done; }, 2s));
    EXPECT_TRUE(cancelled->cancelled());
}

} // namespace
} // namespace quorvel
