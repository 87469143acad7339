#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QThread;

namespace quorvel {

// Where the history's full saves run: one after another, in the order they were posted.
class HistorySaveQueue {
public:
    virtual ~HistorySaveQueue() = default;

    // Runs `job` after every job posted before it, then `done` on the posting thread. `job` touches no
    // state of the poster: it gets copies of what it needs.
    virtual void post(std::function<void()> job, std::function<void()> done) = 0;
};

// Runs each job and its `done` at once, inside post: the caller's thread does the file work (tools,
// tests of the store's file logic).
class InlineSaveQueue final : public HistorySaveQueue {
public:
    void post(std::function<void()> job, std::function<void()> done) override;
};

// Runs the jobs on a thread of its own, started with the first job; `done` comes back through the
// posting thread's event loop. The thread sleeps in its event loop between jobs (no timer). Destroying
// the queue lets the posted jobs run to their end and joins the thread; their `done` is dropped.
class WorkerSaveQueue final : public HistorySaveQueue {
public:
    WorkerSaveQueue();
    ~WorkerSaveQueue() override;
    WorkerSaveQueue(const WorkerSaveQueue &) = delete;
    WorkerSaveQueue &operator=(const WorkerSaveQueue &) = delete;

    void post(std::function<void()> job, std::function<void()> done) override;

private:
    // Lives on the posting thread: `done` runs in its context, and not once it is gone.
    std::unique_ptr<QObject> m_home;
    std::unique_ptr<QThread> m_thread;
    // Lives on the worker thread; jobs are queued calls in its context.
    QObject *m_worker = nullptr;
};

} // namespace quorvel
