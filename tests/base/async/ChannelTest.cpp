/*
 * Exercises Channel, whose values reach a coroutine receiver in push order on a later event-loop
 * turn. The sender ends the stream with finish(), after which next() yields nullopt, with fail(),
 * after which next() throws, or by every copy being destroyed, which gives ChannelBroken.
 * Destroying the receiver closes the channel and fires the sender's stop token. drainChannel and
 * receiving wrap next() into tasks that capture() and runUntil() can observe.
 */
#include "base/async/Channel.h"

#include "support/Capture.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

using test::capture;
using test::drainEvents;
using test::runUntil;

// Filled by drainChannel: the values in arrival order, the error that ended the stream if any, and
// done once the loop has been left.
struct Drained {
    std::vector<int> values;
    std::exception_ptr error;
    bool done = false;
};

// Reads the channel to its end, as a consumer does.
QCoro::Task<void> drainChannel(Channel<int>::Receiver receiver, std::shared_ptr<Drained> out)
{
    try {
        while (true) {
            // An empty optional marks a normal end; a failed channel throws instead, which lands
            // in the catch.
            std::optional<int> value = co_await receiver.next();
            if (!value)
                break;
            out->values.push_back(*value);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

// A receive as a task, for capture().
QCoro::Task<std::optional<int>> receiving(Channel<int>::Receiver::Next next)
{
    std::optional<int> value = co_await next;
    co_return value;
}

// The task is not kept. drainChannel runs on its own and writes into the shared record, which its
// frame also holds.
std::shared_ptr<Drained> consume(Channel<int>::Receiver receiver)
{
    auto out = std::make_shared<Drained>();
    drainChannel(std::move(receiver), out);
    return out;
}

TEST(Channel, DeliversInOrderAndEndsAsTheProducerEndsIt)
{
    struct Case {
        const char *name;
        bool fails;
    };
    for (const Case &c : {Case{"finish", false}, Case{"fail", true}}) {
        SCOPED_TRACE(c.name);
        auto [sender, receiver] = Channel<int>::create();
        auto out = consume(std::move(receiver));
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(sender.push(i));
        // Queued values come before the end, also when the end is an error.
        if (c.fails)
            sender.fail(std::runtime_error("микрофон отключён"));
        else
            sender.finish();
        EXPECT_FALSE(sender.push(4));

        ASSERT_TRUE(runUntil([&] { return out->done; }));
        EXPECT_EQ(out->values, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(out->error != nullptr, c.fails);
        if (c.fails) {
            EXPECT_EQ(describeError(out->error), std::string("микрофон отключён"));
        }
    }
}

TEST(Channel, PushNeverRunsTheConsumerInsideTheCall)
{
    auto [sender, receiver] = Channel<int>::create();
    auto next = capture(receiving(receiver.next()));
    drainEvents();
    ASSERT_FALSE(next->done);

    // push only schedules the resume, so done stays false until the loop turns.
    sender.push(1);
    EXPECT_FALSE(next->done);
    ASSERT_TRUE(runUntil([&] { return next->done; }));
    EXPECT_EQ(next->value, std::optional<int>(1));
}

TEST(Channel, ValuesPushedFromAnotherThreadArriveInOrder)
{
    constexpr int count = 2000;
    auto [sender, receiver] = Channel<int>::create();
    auto out = consume(std::move(receiver));
    // The thread takes its own copy of the sender, so its pushes feed the same channel as the
    // main-thread receiver.
    std::thread producer([sender = sender] {
        for (int i = 0; i < count; ++i)
            sender.push(i);
        sender.finish();
    });
    const bool ended = runUntil([&] { return out->done; });
    producer.join();

    ASSERT_TRUE(ended);
    EXPECT_EQ(out->error, nullptr);
    ASSERT_EQ(out->values.size(), std::size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(out->values[std::size_t(i)], i);
}

TEST(Channel, TheConsumerGoingAwayStopsTheProducerAndItsPendingRead)
{
    auto [sender, receiver] = Channel<int>::create();
    auto next = capture(receiving(receiver.next()));
    drainEvents();
    bool producerTold = false;
    std::stop_callback onGone(sender.stopToken(), [&] { producerTold = true; });

    {
        // Destroying the moved-to receiver at the end of this block closes the channel, and the
        // stop callback runs within that destructor.
        Channel<int>::Receiver gone = std::move(receiver);
    }
    EXPECT_TRUE(producerTold);
    EXPECT_TRUE(sender.isClosed());
    EXPECT_FALSE(sender.push(1));
    // The pending read is cancelled on a later turn, not inside the destructor.
    EXPECT_FALSE(next->done);
    ASSERT_TRUE(runUntil([&] { return next->done; }));
    EXPECT_TRUE(next->cancelled());

    // receiver is moved-from here, yet next() on it still works and ends as cancelled at once.
    auto afterClose = capture(receiving(receiver.next()));
    EXPECT_TRUE(afterClose->cancelled());
}

TEST(Channel, EverySenderGoneWithoutAnEndBreaksTheChannel)
{
    auto [sender, receiver] = Channel<int>::create();
    auto out = consume(std::move(receiver));
    {
        Channel<int>::Sender copy = sender;
        copy.push(1);
        // Resetting the original leaves the copy as the only sender, so the stream stays open
        // until the block ends.
        sender = Channel<int>::Sender();
        drainEvents();
        EXPECT_FALSE(out->done) << "a copy still holds the channel open";
    }
    ASSERT_TRUE(runUntil([&] { return out->done; }));
    EXPECT_EQ(out->values, std::vector<int>{1});
    ASSERT_NE(out->error, nullptr);
    EXPECT_THROW(std::rethrow_exception(out->error), ChannelBroken);
}

TEST(Channel, ACancelledReadLosesNothingPushedLater)
{
    auto [sender, receiver] = Channel<int>::create();
    std::stop_source stop;
    auto cancelled = capture(receiving(receiver.next(stop.get_token())));
    drainEvents();
    // The stop comes before the push, so 5 must stay queued for the next read instead of being
    // taken by the cancelled one.
    stop.request_stop();
    sender.push(5);
    ASSERT_TRUE(runUntil([&] { return cancelled->done; }));
    EXPECT_TRUE(cancelled->cancelled());

    auto next = capture(receiving(receiver.next()));
    ASSERT_TRUE(runUntil([&] { return next->done; }));
    EXPECT_EQ(next->value, std::optional<int>(5));
}

} // namespace
} // namespace quorvel
