/*
 * Tests awaitSignal, which turns the next emission of a Qt signal into an awaitable result. No
 * arguments give an empty but present value, one gives that value, and two give a tuple. Results
 * arrive on a later event-loop turn, never inside emit. A stop token, a destroyed sender or a null
 * sender ends the wait as cancelled.
 */
#include "base/async/AwaitSignal.h"

#include "Emitter.h"
#include "support/Capture.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

using test::capture;
using test::Emitter;
using test::runUntil;

TEST(AwaitSignal, GivesTheArgumentsOfTheNextEmissionOnALaterTurn)
{
    Emitter emitter;
    auto nothing = capture(awaitSignal(&emitter, &Emitter::nothing));
    auto one = capture(awaitSignal(&emitter, &Emitter::one));
    auto two = capture(awaitSignal(&emitter, &Emitter::two));

    emit emitter.nothing();
    emit emitter.one(QStringLiteral("привет"));
    emit emitter.two(2, QStringLiteral("мир"));
    EXPECT_FALSE(nothing->done || one->done || two->done);

    ASSERT_TRUE(runUntil([&] { return nothing->done && one->done && two->done; }));
    EXPECT_TRUE(nothing->value.has_value());
    EXPECT_EQ(one->value, QStringLiteral("привет"));
    EXPECT_EQ(two->value, std::make_tuple(2, QStringLiteral("мир")));
}

TEST(AwaitSignal, CancellationRunsTheHookAndIgnoresALaterEmission)
{
    Emitter emitter;
    std::stop_source stop;
    int aborts = 0;
    auto waiting = capture(awaitSignal(&emitter, &Emitter::one, stop.get_token(), [&] { ++aborts; }));

    // The abort hook runs synchronously within request_stop, while the task itself only finishes
    // on a later turn.
    stop.request_stop();
    EXPECT_EQ(aborts, 1);
    emit emitter.one(QStringLiteral("поздно"));
    ASSERT_TRUE(runUntil([&] { return waiting->done; }));
    EXPECT_TRUE(waiting->cancelled());
}

TEST(AwaitSignal, ASenderThatIsGoneEndsTheWaitWithCancelled)
{
    auto emitter = std::make_unique<Emitter>();
    auto waiting = capture(awaitSignal(emitter.get(), &Emitter::nothing));
    emitter.reset();
    ASSERT_TRUE(runUntil([&] { return waiting->done; }));
    EXPECT_TRUE(waiting->cancelled());

    // A null sender is cancelled at once, without any event-loop turn.
    auto none = capture(awaitSignal(static_cast<Emitter *>(nullptr), &Emitter::nothing));
    EXPECT_TRUE(none->cancelled());
}

} // namespace
} // namespace quorvel
