/*
 * Checks the relay that sits between the microphone and each recognition attempt: a new stream
 * first replays the chunks the relay has kept, then gets the live ones, and attaching it ends the
 * stream before it. attach starts a listen coroutine that appends each chunk to a shared Heard
 * record and marks it done on end of stream or on error. The tests pump events until that record
 * reaches the expected state. TearDown closes and drops the relay before draining events, so every
 * listener gets to its end.
 */
#include "RecognitionFixture.h"

#include "engine/recognition/AudioRelay.h"

namespace quorvel::test {
namespace {

// Everything one attempt's audio stream gives, read in the background.
struct Heard {
    QList<QByteArray> chunks;
    bool done = false;
    std::exception_ptr error;
};

// Reads until next yields an empty optional, which is the stream's normal end. An exception from
// the stream is stored rather than thrown, and done is set in both cases so tests can wait on it.
// Stream and record are held by shared_ptr so they stay alive while the coroutine is suspended
// after attach has returned.
QCoro::Task<void> listen(std::shared_ptr<AudioStream> stream, std::shared_ptr<Heard> out)
{
    try {
        while (true) {
            auto reading = stream->next();
            std::optional<QByteArray> chunk = co_await reading;
            if (!chunk)
                break;
            out->chunks.append(*chunk);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

class AudioRelayTest : public RecognitionFixture {
protected:
    std::shared_ptr<Heard> attach()
    {
        auto heard = std::make_shared<Heard>();
        // The returned task is not kept: only the shared Heard record tells the test how far the
        // coroutine got.
        listen(std::make_shared<AudioStream>(relay->makeReplayStream()), heard);
        return heard;
    }
    // Lets every coroutine of the test end, so none is left suspended at exit.
    void TearDown() override
    {
        relay->close();
        relay.reset();
        drainEvents();
    }
    // Builds the expected chunks from index from up to, but not including, to; e.g. chunks(0, 3)
    // is chunk(0), chunk(1), chunk(2).
    static QList<QByteArray> chunks(int from, int to)
    {
        QList<QByteArray> list;
        for (int i = from; i < to; ++i)
            list.append(chunk(i));
        return list;
    }

    std::shared_ptr<AudioRelay> relay = AudioRelay::start(openMicrophone());
};

TEST_F(AudioRelayTest, ANewStreamGetsTheKeptChunksThenTheLiveOnesAndEndsThePreviousStream)
{
    const auto first = attach();
    pushAll(3);
    ASSERT_TRUE(runUntil([&] { return first->chunks.size() == 3; }));
    const auto second = attach();
    // Attaching the second stream ends the first one normally, with no error.
    EXPECT_TRUE(runUntil([&] { return first->done; }));
    EXPECT_FALSE(first->error);
    for (int i = 3; i < 6; ++i)
        push(i);
    microphone.finish();
    ASSERT_TRUE(runUntil([&] { return second->done; }));
    // The second stream gets the three kept chunks replayed before the three live ones, while the
    // first saw only chunks 0 to 2.
    EXPECT_EQ(second->chunks, chunks(0, 6));
    EXPECT_EQ(first->chunks, chunks(0, 3));
}

TEST_F(AudioRelayTest, KeepsNothingAfterTheFirstResultAndOnlyForwards)
{
    const auto first = attach();
    pushAll(2);
    ASSERT_TRUE(runUntil([&] { return first->chunks.size() == 2; }));
    relay->stopKeeping();
    push(2);
    ASSERT_TRUE(runUntil([&] { return first->chunks.size() == 3; }));
    // After stopKeeping, chunk 2 is still forwarded to the stream but is not kept.
    EXPECT_EQ(relay->keptCount(), 0u);
    EXPECT_FALSE(relay->isKeeping());
}

TEST_F(AudioRelayTest, AStreamMadeAfterTheMicrophoneEndedEndsTheSameWayAfterTheReplay)
{
    pushAll(2);
    microphone.fail(MicrophoneBroke());
    drainEvents();
    const auto failed = attach();
    ASSERT_TRUE(runUntil([&] { return failed->done; }));
    EXPECT_EQ(failed->chunks, chunks(0, 2));
    // The kept chunks are replayed before the microphone's own exception reaches the late stream.
    EXPECT_THROW(std::rethrow_exception(failed->error), MicrophoneBroke);
}

TEST_F(AudioRelayTest, CloseEndsTheCurrentStreamForwardsNothingMoreAndLeavesTheMicrophone)
{
    const auto current = attach();
    push(0);
    ASSERT_TRUE(runUntil([&] { return current->chunks.size() == 1; }));
    relay->close();
    push(1);
    ASSERT_TRUE(runUntil([&] { return current->done; }));
    EXPECT_FALSE(current->error);
    EXPECT_EQ(current->chunks, chunks(0, 1));
    EXPECT_TRUE(runUntil([&] { return microphone.stopToken().stop_requested(); }));
    const auto late = attach();
    ASSERT_TRUE(runUntil([&] { return late->done; }));
    // After close nothing is replayed either, not even the chunk 0 pushed before it.
    EXPECT_TRUE(late->chunks.isEmpty());
}

} // namespace
} // namespace quorvel::test
