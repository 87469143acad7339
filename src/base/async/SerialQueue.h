#pragma once

#include "base/async/LinkedStopSource.h"
#include "base/async/SharedResult.h"
#include "base/async/Work.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <memory>
#include <stop_token>

namespace quorvel {

// Runs async jobs strictly one after another, in the order run() was called: a job starts only
// once the one before it has ended, however either ended. For stores whose calls must not overlap.
//
//     QString text = co_await queue.run([this](std::stop_token stop) { return readFile(stop); }, stop);
//
// `stop` covers both the caller's wait and the job: stopped before the job's turn, the job is
// skipped; stopped while it runs, the job sees it on its token. Either way the caller leaves at once
// with Cancelled, while the queue still waits for a running job to end before starting the next.
// Destroying the queue cancels every job not yet ended. Use on one thread.
class SerialQueue {
public:
    SerialQueue();
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    // `work` is a copyable callable returning QCoro::Task<T>, taking a std::stop_token or nothing.
    template <typename Work> auto run(Work work, std::stop_token stop = {}) -> QCoro::Task<detail::WorkValue<Work>>
    {
        using T = detail::WorkValue<Work>;
        SharedResult<T> out;
        Job job;
        job.stop = LinkedStopSource(stop);
        job.start = [work = std::move(work), out](std::stop_token jobStop) {
            return detail::settle(work, std::move(jobStop), out);
        };
        enqueue(std::move(job));
        return out.wait(std::move(stop));
    }

    // No job is queued or running.
    bool isIdle() const;

private:
    struct Job {
        LinkedStopSource stop;
        std::function<QCoro::Task<void>(std::stop_token)> start;
    };
    struct State {
        std::deque<Job> jobs;
        std::stop_source running;
        bool draining = false;
    };

    void enqueue(Job job);
    static QCoro::Task<void> drain(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace quorvel
