/*
 * Tests TaskHandle and the spawn functions. spawn defers the work to a later event-loop turn and
 * returns a handle whose result() several callers can await, each optionally with its own stop
 * token. Cancelling the handle, assigning over it or destroying it stops the task: either before
 * the work starts, or by firing the stop token the work waits with. GatedWork gives each test a
 * task that counts its starts, doubles the gate value and counts its stop hook runs. spawnDetached
 * runs work with no handle and reports its error as a Qt warning.
 */
#include "base/async/TaskHandle.h"
#include "base/async/SharedResult.h"

#include "support/Capture.h"
#include "support/EventLoop.h"

#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvel {
namespace {

using test::capture;
using test::drainEvents;
using test::runUntil;

// Work that records its start and then waits on a gate the test controls.
struct GatedWork {
    SharedResult<int> gate;
    // The counters are shared pointers so the coroutine, the lambda copies and the test all read
    // the same count.
    std::shared_ptr<int> starts = std::make_shared<int>(0);
    std::shared_ptr<int> hookRuns = std::make_shared<int>(0);

    // Counts its start, then waits on the gate with the stop token spawn passes and a hook that
    // counts stops. It returns twice the gate value, so a gate of 21 yields 42.
    static QCoro::Task<int> body(SharedResult<int> gate, std::shared_ptr<int> starts, std::shared_ptr<int> hookRuns,
                                 std::stop_token stop)
    {
        ++*starts;
        // Built outside the co_await: GCC 12 destroys a lambda temporary of a co_await twice.
        QCoro::Task<int> waiting = gate.wait(stop, [hookRuns] { ++*hookRuns; });
        int value = co_await waiting;
        co_return value * 2;
    }

    auto work()
    {
        // Copies of the gate still refer to the same result, as the later gated.gate.set calls
        // resolving the body's wait show.
        return [gate = gate, starts = starts, hookRuns = hookRuns](std::stop_token stop) {
            return body(gate, starts, hookRuns, stop);
        };
    }
};

TEST(TaskHandle, StartsOnTheNextTurnNotInsideSpawn)
{
    GatedWork gated;
    TaskHandle<int> handle = spawn(gated.work());
    // Zero straight after spawn shows the body does not run inside spawn itself.
    EXPECT_EQ(*gated.starts, 0);

    drainEvents(1);
    // After the loop has run, the body has started once and is suspended on the unset gate, so the
    // handle is not finished.
    EXPECT_EQ(*gated.starts, 1);
    EXPECT_FALSE(handle.isFinished());

    gated.gate.set(21);
    auto result = capture(handle.result());
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    EXPECT_EQ(result->value, 42);
    EXPECT_TRUE(handle.isFinished());
}

TEST(TaskHandle, CancelledBeforeItsTurnNeverStartsTheWork)
{
    GatedWork gated;
    TaskHandle<int> handle = spawn(gated.work());
    // cancel comes before any event processing, so the body is never entered and starts stays 0.
    handle.cancel();
    auto result = capture(handle.result());

    ASSERT_TRUE(runUntil([&] { return result->done; }));
    EXPECT_TRUE(result->cancelled());
    EXPECT_EQ(*gated.starts, 0);
}

TEST(TaskHandle, CancelWhileWaitingRunsTheHookAndResumesLater)
{
    GatedWork gated;
    TaskHandle<int> handle = spawn(gated.work());
    auto result = capture(handle.result());
    drainEvents();
    ASSERT_EQ(*gated.starts, 1);

    handle.cancel();
    // The hook runs at once; the task itself must not be resumed inside cancel().
    EXPECT_EQ(*gated.hookRuns, 1);
    EXPECT_FALSE(handle.isFinished());
    EXPECT_FALSE(result->done);

    // The task resumes on a later turn and reports cancellation through result() rather than a
    // value.
    ASSERT_TRUE(runUntil([&] { return result->done; }));
    EXPECT_TRUE(result->cancelled());
    // A result arriving after the cancellation changes nothing.
    gated.gate.set(1);
    drainEvents();
    // The hook count stays at 1: the late set does not run the hook again.
    EXPECT_EQ(*gated.hookRuns, 1);
}

TEST(TaskHandle, SeveralAwaitersGetTheValueAndOneCanLeaveAlone)
{
    GatedWork gated;
    TaskHandle<int> handle = spawn(gated.work());
    std::stop_source leave;
    auto first = capture(handle.result());
    auto second = capture(handle.result());
    // Only this caller's await gets a token, so stopping it must end just this await.
    auto leaving = capture(handle.result(leave.get_token()));
    drainEvents();

    leave.request_stop();
    ASSERT_TRUE(runUntil([&] { return leaving->done; }));
    EXPECT_TRUE(leaving->cancelled());
    EXPECT_FALSE(handle.isFinished()) << "an awaiter leaving must not cancel the task";

    gated.gate.set(5);
    ASSERT_TRUE(runUntil([&] { return first->done && second->done; }));
    // Both remaining callers receive 5 doubled.
    EXPECT_EQ(first->value, 10);
    EXPECT_EQ(second->value, 10);
}

// Suspends once on the gate and then throws, so the error surfaces only after the task has
// started.
QCoro::Task<void> failAfterATurn(SharedResult<int> gate)
{
    co_await gate.wait();
    throw std::runtime_error("сбой");
}

TEST(TaskHandle, ReportsTheErrorOfItsWork)
{
    SharedResult<int> gate;
    // The lambda takes no stop token, so spawn also accepts work that does not take one; the
    // handle type is TaskHandle<void>.
    TaskHandle<void> handle = spawn([gate] { return failAfterATurn(gate); });
    auto result = capture(handle.result());
    drainEvents();
    gate.set(0);

    ASSERT_TRUE(runUntil([&] { return result->done; }));
    ASSERT_TRUE(result->failed());
    EXPECT_EQ(result->errorText(), "сбой");
}

TEST(TaskHandle, DestroyingOrReplacingTheHandleCancelsItsTask)
{
    GatedWork first;
    GatedWork second;
    TaskHandle<int> handle = spawn(first.work());
    drainEvents();
    // Assigning a new handle cancels the first task; since it is suspended on its gate, its hook
    // runs at once.
    handle = spawn(second.work());
    EXPECT_EQ(*first.hookRuns, 1);

    drainEvents();
    ASSERT_EQ(*second.starts, 1);
    {
        // Letting the handle moved into this scope die cancels the second task; the moved-from
        // handle is then no longer valid.
        TaskHandle<int> gone = std::move(handle);
    }
    EXPECT_EQ(*second.hookRuns, 1);
    EXPECT_FALSE(handle.isValid());
}

struct MessageCapture {
    // Static, so the plain function pointer given to qInstallMessageHandler can record into it;
    // only warnings are kept.
    static inline QStringList warnings;
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            warnings << message;
    }
};

TEST(TaskHandle, DetachedTaskRunsOnAndItsErrorIsLoggedNotThrown)
{
    MessageCapture::warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&MessageCapture::handler);
    SharedResult<int> gate;
    spawnDetached([gate] { return failAfterATurn(gate); });
    drainEvents();
    gate.set(0);
    const bool logged = runUntil([] { return !MessageCapture::warnings.isEmpty(); });
    // The previous handler is restored before any assertion, so a failing ASSERT cannot return
    // with the capture still installed.
    qInstallMessageHandler(previous);

    ASSERT_TRUE(logged);
    // There is no handle, so the only sign of the failure is a warning containing the exception
    // text.
    EXPECT_TRUE(MessageCapture::warnings.first().contains(QStringLiteral("сбой")));
}

} // namespace
} // namespace quorvel
