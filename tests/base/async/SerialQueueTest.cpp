/*
 * Checks that a serial queue runs its jobs one at a time in the order they were given, whether
 * each ends with a value or an error. It also checks that a job whose stop token fires before its
 * turn is skipped and its caller resumed without waiting. Destroying the queue must cancel the
 * running job and the waiting ones. Each job logs a start mark, waits on its own gate, then logs
 * an end mark, so the shared log shows exactly when the queue let each job begin.
 */
#include "base/async/SerialQueue.h"
#include "base/async/SharedResult.h"

#include "support/Capture.h"
#include "support/EventLoop.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvel {
namespace {

using test::capture;
using test::drainEvents;
using test::runUntil;

// Jobs that log their start and end and wait on a gate each.
struct Journal {
    // Shared by every job this journal creates, so one list records how all of them interleave.
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();

    // Logs name+ on start, then suspends on the gate. A stop or other exception while waiting logs
    // namex and rethrows, so a cancelled job leaves a + and an x but no -. The name сбой throws
    // only after its end mark, which gives the queue a job that fails after finishing its wait.
    static QCoro::Task<QString> job(QString name, SharedResult<void> gate, std::shared_ptr<QStringList> log,
                                    std::stop_token stop)
    {
        log->append(name + QStringLiteral("+"));
        try {
            co_await gate.wait(stop);
        } catch (...) {
            log->append(name + QStringLiteral("x"));
            throw;
        }
        log->append(name + QStringLiteral("-"));
        if (name == QStringLiteral("сбой"))
            throw std::runtime_error("ошибка задания");
        co_return name;
    }

    auto work(const QString &name, SharedResult<void> gate)
    {
        // Gives the callable shape queue.run takes: it receives the stop token the queue supplies
        // and builds the job from it.
        return [name, gate, log = log](std::stop_token stop) { return job(name, gate, log, stop); };
    }
};

TEST(SerialQueue, RunsJobsOneAfterAnotherInOrderWhateverTheirEnd)
{
    SerialQueue queue;
    Journal journal;
    SharedResult<void> gateA, gateB, gateC;
    auto a = capture(queue.run(journal.work(QStringLiteral("сбой"), gateA)));
    auto b = capture(queue.run(journal.work(QStringLiteral("b"), gateB)));
    auto c = capture(queue.run(journal.work(QStringLiteral("c"), gateC)));
    // Later jobs are ready first; they must still wait their turn.
    gateC.set();
    gateB.set();
    // Although b's and c's gates are already set, only the first job has started, because it still
    // waits on gateA.
    drainEvents();
    EXPECT_EQ(*journal.log, QStringList{QStringLiteral("сбой+")});

    gateA.set();
    // Opening gateA lets the first job end with its exception; b and c then run in turn and pass
    // their preset gates at once.
    ASSERT_TRUE(runUntil([&] { return a->done && b->done && c->done; }));
    EXPECT_EQ(*journal.log, (QStringList{"сбой+", "сбой-", "b+", "b-", "c+", "c-"}));
    // The failure reaches only the first job's caller and does not stop the queue from running the
    // rest.
    EXPECT_EQ(a->errorText(), "ошибка задания");
    EXPECT_EQ(b->value, QStringLiteral("b"));
    EXPECT_EQ(c->value, QStringLiteral("c"));
    EXPECT_TRUE(queue.isIdle());
}

TEST(SerialQueue, AJobStoppedBeforeItsTurnIsSkippedAndItsCallerLeavesAtOnce)
{
    SerialQueue queue;
    Journal journal;
    SharedResult<void> gateA, gateB, gateC;
    std::stop_source stopB;
    auto a = capture(queue.run(journal.work(QStringLiteral("a"), gateA)));
    // Only b gets a stop token, so only b can be cancelled here.
    auto b = capture(queue.run(journal.work(QStringLiteral("b"), gateB), stopB.get_token()));
    auto c = capture(queue.run(journal.work(QStringLiteral("c"), gateC)));
    gateC.set();

    stopB.request_stop();
    // b's caller ends while a still holds the queue, so a stopped caller does not wait for the job
    // ahead of it.
    ASSERT_TRUE(runUntil([&] { return b->done; }));
    EXPECT_TRUE(b->cancelled());
    EXPECT_FALSE(a->done);

    gateA.set();
    ASSERT_TRUE(runUntil([&] { return a->done && c->done; }));
    // b never appears in the log: a job stopped before its turn is never invoked, and c runs
    // straight after a.
    EXPECT_EQ(*journal.log, (QStringList{"a+", "a-", "c+", "c-"}));
}

TEST(SerialQueue, DestroyingTheQueueCancelsTheRunningAndTheWaitingJobs)
{
    Journal journal;
    SharedResult<void> gateA, gateB;
    std::shared_ptr<test::Captured<QString>> a, b;
    {
        SerialQueue queue;
        a = capture(queue.run(journal.work(QStringLiteral("a"), gateA)));
        b = capture(queue.run(journal.work(QStringLiteral("b"), gateB)));
        // Lets the queue start a, so at destruction a is running and b is still waiting.
        drainEvents();
    }
    ASSERT_TRUE(runUntil([&] { return a->done && b->done; }));
    EXPECT_TRUE(a->cancelled());
    EXPECT_TRUE(b->cancelled());
    // a shows a start and a cancellation mark from its interrupted gate wait; b never started.
    EXPECT_EQ(*journal.log, (QStringList{"a+", "ax"}));
}

} // namespace
} // namespace quorvel
