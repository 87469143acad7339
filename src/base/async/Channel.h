#pragma once

#include "base/async/Cancelled.h"
#include "base/async/LinkedStopSource.h"
#include "base/async/Waiter.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QMutexLocker>

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <utility>

namespace quorvel {

// The end of a channel whose every sender went away without finishing it: the producer broke off
// (a programming fault or a crashed producer), and the consumer must not wait for ever.
class ChannelBroken : public std::runtime_error {
public:
    ChannelBroken() : std::runtime_error("Поток данных оборвался") {}
};

// An unbounded channel from producers to one consumer; the way audio chunks get from the capture
// thread to the main thread.
//
//     auto [sender, receiver] = Channel<Chunk>::create();
//     // producer, any thread:  sender.push(chunk);  ...  sender.finish();  or  sender.fail(error);
//     // consumer:              while (auto chunk = co_await receiver.next(stop)) { ... }
//
// push() never blocks and never runs the consumer: a waiting consumer is resumed on a later turn of
// its own thread's event loop. Values arrive in push order; after finish() the consumer drains what
// is left and then gets nullopt; after fail() it drains and then the error is rethrown.
//
// The consumer going away (the receiver destroyed or closed, or the thread it receives on ended)
// drops what is queued, requests stop on the senders' stopToken() and makes every later push()
// return false, so the producer can stop. An ended thread is noticed at the next push.
//
// The channel's mutex guards only the queue and the end state; nothing runs under it but those.
template <typename T> class Channel {
    struct State {
        enum class End { Open, Finished, Failed, Closed };

        QMutex mutex;
        std::deque<T> items;
        End end = End::Open;
        std::exception_ptr error;
        std::shared_ptr<detail::Waiter> waiter;
        std::stop_source consumerGone;
        // The thread the consumer receives on, known from its first receive. Once that thread has
        // ended nobody can receive any more: the channel counts as closed.
        std::shared_ptr<detail::ThreadContext> consumer;

        // Called with the mutex held: closes the channel when the consumer's thread has ended, and
        // answers whether it did; the caller then requests stop on consumerGone after unlocking.
        bool closeIfConsumerEndedLocked()
        {
            if (end != End::Open || !consumer || !consumer->hasEnded())
                return false;
            end = End::Closed;
            items.clear();
            waiter.reset();
            return true;
        }

        bool readyLocked() const { return !items.empty() || end != End::Open; }

        // Called with the mutex held; the caller resumes the returned waiter after unlocking.
        std::shared_ptr<detail::Waiter> takeWaiterLocked(bool cancelled)
        {
            std::shared_ptr<detail::Waiter> taken = std::move(waiter);
            waiter.reset();
            if (taken) {
                taken->settled = true;
                taken->cancelled = cancelled;
            }
            return taken;
        }

        // Ends an open channel; answers whether this call ended it.
        bool endWith(End how, std::exception_ptr failure)
        {
            std::shared_ptr<detail::Waiter> woken;
            {
                QMutexLocker locker(&mutex);
                if (end != End::Open)
                    return false;
                end = how;
                error = std::move(failure);
                woken = takeWaiterLocked(false);
            }
            if (woken)
                detail::resumeLater(woken);
            return true;
        }
    };

    // Shared by all copies of one Sender; its end without a finish() breaks the channel.
    struct SenderCore {
        explicit SenderCore(std::shared_ptr<State> s) : state(std::move(s)) {}
        SenderCore(const SenderCore &) = delete;
        SenderCore &operator=(const SenderCore &) = delete;
        ~SenderCore() { state->endWith(State::End::Failed, std::make_exception_ptr(ChannelBroken())); }

        const std::shared_ptr<State> state;
    };

public:
    // The producer's end. Copyable; every member is safe to call from any thread.
    class Sender {
    public:
        Sender() = default;

        // Queues a value and wakes the consumer. False when the channel has ended or the consumer
        // is gone; the value is then dropped.
        bool push(T value) const
        {
            std::shared_ptr<detail::Waiter> woken;
            {
                QMutexLocker locker(&state().mutex);
                if (state().closeIfConsumerEndedLocked()) {
                    locker.unlock();
                    state().consumerGone.request_stop();
                    return false;
                }
                if (state().end != State::End::Open)
                    return false;
                state().items.push_back(std::move(value));
                woken = state().takeWaiterLocked(false);
            }
            if (woken)
                detail::resumeLater(woken);
            return true;
        }

        // Ends the channel normally; the consumer gets what is queued, then nullopt.
        void finish() const { state().endWith(State::End::Finished, nullptr); }

        // Ends the channel with an error; the consumer gets what is queued, then the error.
        // A null error counts as the channel breaking off, so the consumer always gets an error.
        void fail(std::exception_ptr error) const
        {
            if (!error)
                error = std::make_exception_ptr(ChannelBroken());
            state().endWith(State::End::Failed, std::move(error));
        }
        template <typename E>
        requires std::is_base_of_v<std::exception, E>
        void fail(E error) const { fail(std::make_exception_ptr(std::move(error))); }

        // Stops when the consumer goes away.
        std::stop_token stopToken() const { return state().consumerGone.get_token(); }
        bool isClosed() const
        {
            QMutexLocker locker(&state().mutex);
            return state().end != State::End::Open;
        }

    private:
        friend class Channel;
        explicit Sender(std::shared_ptr<State> state) : m_core(std::make_shared<SenderCore>(std::move(state))) {}
        State &state() const
        {
            Q_ASSERT_X(m_core, "Channel::Sender", "a default-constructed sender has no channel");
            return *m_core->state;
        }

        std::shared_ptr<SenderCore> m_core;
    };

    // The consumer's end. Move-only; used on one thread, whose event loop resumes next().
    class Receiver {
    public:
        class Next;

        Receiver() = default;
        Receiver(Receiver &&) noexcept = default;
        Receiver &operator=(Receiver &&other) noexcept
        {
            if (this != &other) {
                close();
                m_state = std::move(other.m_state);
            }
            return *this;
        }
        Receiver(const Receiver &) = delete;
        Receiver &operator=(const Receiver &) = delete;
        ~Receiver() { close(); }

        // A pending receive; nothing happens until it is awaited:
        //     std::optional<T> value = co_await receiver.next(stop);
        // It is also work for race() and withTimeout(), which cancel it without losing a value:
        //     auto value = co_await withTimeout(receiver.next(stop), limit, stop);
        // Its value: the next one queued; nullopt once the channel has finished and is drained; the
        // error once it has failed and is drained. Cancelled when `stop` fires while waiting or the
        // receiver is (or gets) closed. One receive at a time.
        Next next(std::stop_token stop = {}) const { return Next(m_state, std::move(stop)); }

        // Stops consuming: drops what is queued, ends a pending next() with Cancelled and requests
        // stop on the producer's token. Idempotent.
        void close()
        {
            if (!m_state)
                return;
            std::shared_ptr<detail::Waiter> woken;
            {
                QMutexLocker locker(&m_state->mutex);
                if (m_state->end == State::End::Open)
                    m_state->end = State::End::Closed;
                m_state->items.clear();
                woken = m_state->takeWaiterLocked(true);
            }
            if (woken)
                detail::resumeLater(woken);
            // Outside the lock: the producer's stop callbacks may call back into the channel.
            m_state->consumerGone.request_stop();
            m_state.reset();
        }

    private:
        friend class Channel;
        explicit Receiver(std::shared_ptr<State> state) : m_state(std::move(state)) {}

        struct OnStop {
            std::shared_ptr<State> state;
            std::shared_ptr<detail::Waiter> waiter;

            void operator()()
            {
                detail::runOn(waiter->context, [state = state, waiter = waiter] {
                    {
                        QMutexLocker locker(&state->mutex);
                        if (waiter->settled)
                            return;
                        waiter->settled = true;
                        waiter->cancelled = true;
                        if (state->waiter == waiter)
                            state->waiter.reset();
                    }
                    detail::resumeLater(waiter);
                });
            }
        };

        // Takes a value only when it resumes with no stop requested: a wait that loses a race (its
        // stop requested in the same turn a push woke it) leaves the value queued for the next one.
        class Awaiter {
        public:
            Awaiter(std::shared_ptr<State> state, std::stop_token stop)
                : m_state(std::move(state)), m_stop(std::move(stop))
            {
            }

            bool await_ready()
            {
                if (!m_state)
                    return true;
                std::shared_ptr<detail::ThreadContext> here = detail::ThreadContext::current();
                QMutexLocker locker(&m_state->mutex);
                if (!m_state->consumer)
                    m_state->consumer = std::move(here);
                return m_state->readyLocked();
            }

            bool await_suspend(std::coroutine_handle<> handle)
            {
                m_waiter = detail::makeWaiter(handle);
                {
                    // A push may have come in since await_ready.
                    QMutexLocker locker(&m_state->mutex);
                    if (m_state->readyLocked())
                        return false;
                    Q_ASSERT_X(!m_state->waiter, "Channel::Receiver::next", "one next() at a time");
                    m_state->waiter = m_waiter;
                }
                if (m_stop.stop_possible())
                    m_onStop = std::make_shared<std::stop_callback<OnStop>>(m_stop, OnStop{m_state, m_waiter});
                return true;
            }

            std::optional<T> await_resume()
            {
                m_onStop.reset();
                if (!m_state || (m_waiter && m_waiter->cancelled) || m_stop.stop_requested())
                    throw Cancelled();
                QMutexLocker locker(&m_state->mutex);
                if (!m_state->items.empty()) {
                    T value = std::move(m_state->items.front());
                    m_state->items.pop_front();
                    return value;
                }
                switch (m_state->end) {
                case State::End::Failed: {
                    std::exception_ptr error = m_state->error;
                    locker.unlock();
                    std::rethrow_exception(error);
                }
                case State::End::Finished:
                    return std::nullopt;
                case State::End::Closed:
                case State::End::Open:
                    break;
                }
                throw Cancelled();
            }

        protected:
            std::shared_ptr<State> m_state;
            std::stop_token m_stop;

        private:
            std::shared_ptr<detail::Waiter> m_waiter;
            // Shared, not held in place: GCC 12 copies an awaiter that await_transform hands back by
            // reference, so awaiters must be copyable (the copy is made before any of them suspends).
            std::shared_ptr<std::stop_callback<OnStop>> m_onStop;
        };

        // Ends on either token; how race() and withTimeout() add their own stop to the caller's.
        static QCoro::Task<std::optional<T>> receiveUntilEither(std::shared_ptr<State> state, std::stop_token stop,
                                                                std::stop_token other)
        {
            LinkedStopSource either(stop, other);
            Awaiter awaiter(std::move(state), either.token());
            std::optional<T> value = co_await awaiter;
            co_return value;
        }

    public:
        class Next final : public Awaiter {
        public:
            // As work for the kit: ends also when the kit stops it.
            QCoro::Task<std::optional<T>> operator()(std::stop_token kitStop) const
            {
                return receiveUntilEither(this->m_state, this->m_stop, std::move(kitStop));
            }
            // No conversion to a task: a task runs at once and no stop of race() or withTimeout()
            // would reach it, so a receive they abandoned would take the next value and lose it.
            // Keep a receive in a local as it is (`auto reading = receiver.next(stop);`) and await
            // that, or hand it to the kit as work.
            operator QCoro::Task<std::optional<T>>() const = delete;

        private:
            friend class Receiver;
            Next(std::shared_ptr<State> state, std::stop_token stop) : Awaiter(std::move(state), std::move(stop)) {}
        };

    private:
        std::shared_ptr<State> m_state;
    };

    static std::pair<Sender, Receiver> create()
    {
        auto state = std::make_shared<State>();
        return {Sender(state), Receiver(state)};
    }
};

} // namespace quorvel
