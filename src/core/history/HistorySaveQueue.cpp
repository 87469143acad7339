#include "core/history/HistorySaveQueue.h"

#include <QThread>

namespace quorvel {

void InlineSaveQueue::post(std::function<void()> job, std::function<void()> done)
{
    job();
    done();
}

WorkerSaveQueue::WorkerSaveQueue() : m_home(std::make_unique<QObject>()) {}

WorkerSaveQueue::~WorkerSaveQueue()
{
    if (!m_thread)
        return;
    // The quit is queued behind the jobs already posted, so each of them still runs.
    QMetaObject::invokeMethod(
        m_worker, [thread = m_thread.get()] { thread->quit(); }, Qt::QueuedConnection);
    m_thread->wait();
    delete m_worker;
}

void WorkerSaveQueue::post(std::function<void()> job, std::function<void()> done)
{
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("Quorvel.history"));
        m_worker = new QObject;
        m_worker->moveToThread(m_thread.get());
        m_thread->start();
    }
    // The destructor joins the thread before `home` goes, so it is alive while any job runs; a `done`
    // still queued when it goes is dropped with it.
    QObject *home = m_home.get();
    QMetaObject::invokeMethod(
        m_worker,
        [job = std::move(job), done = std::move(done), home]() mutable {
            job();
            QMetaObject::invokeMethod(home, std::move(done), Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
