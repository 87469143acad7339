#include "base/async/Channel.h"
#include "base/async/Race.h"
#include "base/async/SharedResult.h"
#include "base/async/WithTimeout.h"

#include "support/Capture.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Freed memory is filled, so that a use after free inside Qt, which is not instrumented, crashes.
extern "C" const char *__asan_default_options()
{
    return "max_free_fill_size=4096";
}
#endif

// A receive cut short by a race or a time-out must leave its value in the channel: this is how the
// recognition client reads the microphone.
namespace quorvel {
namespace {

using namespace std::chrono_literals;
using test::capture;
using test::drainEvents;
using test::runUntil;

QCoro::Task<std::optional<int>> receiving(Channel<int>::Receiver::Next next)
{
    std::optional<int> value = co_await next;
    co_return value;
}

TEST(ChannelRace, AReceiveThatLosesInTheTurnAPushWokeItLeavesTheValueQueued)
{
    auto [sender, receiver] = Channel<int>::create();
    SharedResult<void> other;
    auto racing = capture(race(receiver.next(), [other] { return other.wait(); }));
    drainEvents();

    // Both resumes are queued for the same turn; the other side's comes first and wins.
    other.set();
    sender.push(7);
    ASSERT_TRUE(runUntil([&] { return racing->done; }));
    ASSERT_FALSE(racing->error) << racing->errorText();
    EXPECT_EQ(racing->value->index(), 1u);

    auto next = capture(receiving(receiver.next()));
    ASSERT_TRUE(runUntil([&] { return next->done; }));
    EXPECT_EQ(next->value, std::optional<int>(7));
}

struct Received {
    std::vector<int> values;
    int timeouts = 0;
    std::exception_ptr error;
    bool done = false;
};

// The consumer of the recognition client: a short time-out around every receive.
QCoro::Task<void> readWithTimeouts(Channel<int>::Receiver receiver, std::shared_ptr<Received> out, bool asRace)
{
    try {
        while (true) {
            std::optional<std::optional<int>> got;
            if (asRace) {
                auto racing = race(receiver.next(), [](std::stop_token stop) { return sleepFor(1ms, stop); });
                auto outcome = co_await racing;
                if (outcome.index() == 0)
                    got = std::get<0>(outcome);
            } else {
                auto limited = withTimeout(receiver.next(), 1ms);
                got = co_await limited;
            }
            if (!got) {
                ++out->timeouts;
                continue;
            }
            if (!*got)
                break;
            out->values.push_back(**got);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

TEST(ChannelRace, AProducerThreadLosesNothingToTimeOuts)
{
    constexpr int count = 3000;
    for (const bool asRace : {false, true}) {
        SCOPED_TRACE(asRace ? "race" : "withTimeout");
        auto [sender, receiver] = Channel<int>::create();
        auto out = std::make_shared<Received>();
        readWithTimeouts(std::move(receiver), out, asRace);
        std::thread producer([sender = sender] {
            for (int i = 0; i < count; ++i) {
                sender.push(i);
                // Uneven pauses, so that values arrive around the time-outs.
                if (i % 3 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(300 * (i % 5)));
            }
            sender.finish();
        });
        const bool ended = runUntil([&] { return out->done; }, 60s);
        producer.join();

        ASSERT_TRUE(ended);
        EXPECT_EQ(out->error, nullptr) << describeError(out->error);
        EXPECT_GT(out->timeouts, 0) << "the consumer must have timed out meanwhile";
        ASSERT_EQ(out->values.size(), std::size_t(count)) << "values lost or doubled";
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(out->values[std::size_t(i)], i) << "out of order";
    }
}

TEST(ChannelRace, AWaitWhoseThreadHasEndedIsLeftAlone)
{
    enum class Then { push, stop, finish };
    for (const Then then : {Then::push, Then::stop, Then::finish}) {
        SCOPED_TRACE(int(then));
        auto [sender, receiver] = Channel<int>::create();
        std::stop_source stop;
        std::shared_ptr<test::Captured<std::optional<int>>> waiting;
        // The wait starts on a thread that then ends without ever resuming it.
        std::thread([&] { waiting = capture(receiving(receiver.next(stop.get_token()))); }).join();

        switch (then) {
        case Then::push:
            EXPECT_FALSE(sender.push(1)) << "nobody is left to read it";
            EXPECT_TRUE(sender.stopToken().stop_requested());
            break;
        case Then::stop:
            stop.request_stop();
            break;
        case Then::finish:
            sender.finish();
            break;
        }
        drainEvents();
        EXPECT_FALSE(waiting->done);
    }
}

// A producer on a thread of its own, whose consumer's thread ends while the producer goes on: the
// producer learns it as it would of a receiver destroyed, instead of filling the queue for ever.
TEST(ChannelRace, AProducerWhoseConsumerThreadEndedSeesItsStop)
{
    for (const bool waiting : {true, false}) {
        SCOPED_TRACE(waiting ? "the consumer waited" : "the consumer had received");
        auto [sender, receiver] = Channel<int>::create();
        std::shared_ptr<test::Captured<std::optional<int>>> received;
        std::thread consumer([&, receiver = std::move(receiver)]() mutable {
            if (!waiting)
                sender.push(7);
            received = capture(receiving(receiver.next()));
            drainEvents();
            // The receiver is left behind, as a frame that was never resumed would keep it.
            static std::vector<std::unique_ptr<Channel<int>::Receiver>> leftBehind;
            leftBehind.push_back(std::make_unique<Channel<int>::Receiver>(std::move(receiver)));
        });
        consumer.join();
        EXPECT_EQ(received->done, !waiting);

        std::atomic<bool> stopped = false;
        std::stop_callback onStop(sender.stopToken(), [&] { stopped = true; });
        int accepted = 0;
        std::thread producer([&, sender = sender] {
            for (int i = 0; i < 1000 && !stopped; ++i)
                accepted += sender.push(i);
        });
        producer.join();
        EXPECT_TRUE(stopped);
        EXPECT_EQ(accepted, 0);
    }
}

TEST(ChannelRace, AFailureWithoutAnErrorStillEndsTheChannelWithOne)
{
    auto [sender, receiver] = Channel<int>::create();
    sender.push(1);
    sender.fail(std::exception_ptr());
    auto first = capture(receiving(receiver.next()));
    ASSERT_TRUE(runUntil([&] { return first->done; }));
    EXPECT_EQ(first->value, std::optional<int>(1));
    auto end = capture(receiving(receiver.next()));
    ASSERT_TRUE(runUntil([&] { return end->done; }));
    ASSERT_TRUE(end->failed());
    EXPECT_THROW(std::rethrow_exception(end->error), ChannelBroken);

    SharedResult<int> result;
    auto awaiting = capture(result.wait());
    result.fail(std::exception_ptr());
    ASSERT_TRUE(runUntil([&] { return awaiting->done; }));
    EXPECT_TRUE(awaiting->failed());
}

} // namespace
} // namespace quorvel
