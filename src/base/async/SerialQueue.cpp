#include "base/async/SerialQueue.h"

namespace quorvel {

SerialQueue::SerialQueue() : m_state(std::make_shared<State>()) {}

SerialQueue::~SerialQueue()
{
    // The drain holds the state and runs out the queue: skipped jobs end with Cancelled.
    for (Job &job : m_state->jobs)
        job.stop.requestStop();
    m_state->running.request_stop();
}

bool SerialQueue::isIdle() const
{
    return !m_state->draining;
}

void SerialQueue::enqueue(Job job)
{
    m_state->jobs.push_back(std::move(job));
    if (!m_state->draining) {
        m_state->draining = true;
        drain(m_state);
    }
}

QCoro::Task<void> SerialQueue::drain(std::shared_ptr<State> state)
{
    while (!state->jobs.empty()) {
        // The job stays in this frame while it runs: its callable owns what the work captured.
        Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        state->running = job.stop.source();
        QCoro::Task<void> step = job.start(job.stop.token());
        co_await step;
    }
    state->draining = false;
}

} // namespace quorvel
