/*
 * Tests the driver that runs recognition attempts over one dictation and retries at most once
 * after a failure that may pass. drive wraps the real attempt factory in one that counts attempts,
 * and gives the driver a retry delay and a trace hook that records each retry line. The tests
 * check the retry table, that a retry replays the whole dictation before the live audio, and what
 * happens when the microphone ends or fails. They also cover a consumer that leaves while
 * connecting or during the retry delay.
 */
#include "RecognitionFixture.h"

#include "FailureRule.h"
#include "engine/recognition/RecognitionDriver.h"

#include <QRandomGenerator>

#include <thread>

namespace quorvel::test {
namespace {

using devserver::FailureRule;
using devserver::RecognitionBehaviour;
using devserver::ScriptedRecognizer;

class RecognitionDriverTest : public RecognitionFixture {
protected:
    // Shared with the factory and the trace hook, which may outlive a test that cancels.
    std::shared_ptr<int> attempts = std::make_shared<int>(0);
    std::shared_ptr<QStringList> trace = std::make_shared<QStringList>();
    // Pause before the retry; tests that act during the delay lengthen it.
    std::chrono::milliseconds retryDelay = 50ms;

    std::shared_ptr<Collected> drive(AudioStream audio)
    {
        const RecognitionAttemptFactory real = recognitionAttempts(request(), m_timeouts);
        // Counts every attempt the driver starts, then hands the stream to the real factory.
        RecognitionAttemptFactory counting = [count = attempts, real](AudioStream stream) {
            ++*count;
            return real(std::move(stream));
        };
        RecognitionRetry retry{retryDelay, [lines = trace](const QString &line) { lines->append(line); }};
        return collect(driveRecognition(std::move(audio), std::move(counting), std::move(retry)));
    }
    std::shared_ptr<Collected> drive() { return drive(openMicrophone()); }

    void failTranscribeOnce(FailureRule rule)
    {
        // Limits the rule to a single request, so the retry's upgrade goes through.
        rule.remaining = 1;
        m_server.setFailure(QStringLiteral("api/v1/transcribe"), std::move(rule));
    }
    // Only the first socket answers busy, and only after it has received bytes of audio, so only
    // the first attempt fails.
    void busyFirstSocketAfter(qint64 bytes)
    {
        RecognitionBehaviour behaviour;
        behaviour.busySockets = 1;
        behaviour.busyAfterAudioBytes = bytes;
        m_handler->setBehaviour(behaviour);
    }
    // Tests read a requested stop token as the driver having let go of the microphone.
    bool microphoneLeft() const { return microphone.stopToken().stop_requested(); }
};

TEST_F(RecognitionDriverTest, RetriesABusyServerWithTheWholeDictationThenTheLiveAudio)
{
    // Busy after two chunks, so the first attempt has sent part of the dictation when it fails.
    busyFirstSocketAfter(2 * chunkBytes);
    const auto results = drive();
    pushAll(5);
    // Waits for the retry socket to open before pushing more, so chunks 5 to 11 arrive live after
    // the replay.
    ASSERT_TRUE(runUntil([&] { return m_handler->records().size() == 2 && record(1).opened; }));
    for (int i = 5; i < 12; ++i)
        push(i);
    microphone.finish();
    ASSERT_TRUE(finish(results));

    ASSERT_TRUE(results->endedNormally()) << results->recognitionError()->debugDescription().toStdString();
    EXPECT_EQ(*trace, QStringList{QStringLiteral("recognize retry after server(code: busy)")});
    EXPECT_EQ(*attempts, 2);
    // The first attempt saw only a prefix of the dictation.
    EXPECT_TRUE(m_spoken.startsWith(record(0).audio));
    EXPECT_EQ(record(1).audio, m_spoken);
    // The replayed and live audio reach the server as the same twelve chunks the microphone gave.
    EXPECT_EQ(record(1).chunks, QList<qsizetype>(12, chunkBytes));
    EXPECT_EQ(results->values.last().final, ScriptedRecognizer::textFor(m_spoken.size()));
}

TEST_F(RecognitionDriverTest, GivesTheResultsAndTheErrorWithoutRetryOnceAResultCame)
{
    RecognitionBehaviour behaviour;
    behaviour.errorAfterMessages = 2;
    m_handler->setBehaviour(behaviour);
    const auto results = drive();
    pushAll(12);
    ASSERT_TRUE(finish(results));

    EXPECT_EQ(results->values.size(), 2);
    // The behaviour's error, here busy, ends the output without a retry, because two results had
    // already been given.
    EXPECT_EQ(results->recognitionError(), RecognitionError::server(QStringLiteral("busy")));
    EXPECT_EQ(*attempts, 1);
    EXPECT_TRUE(trace->isEmpty());
}

// One row: how to make the first attempt fail, how many attempts the driver should make, the final
// error, and the single trace line expected (empty when no retry happens).
struct FirstFailure {
    const char *name;
    std::function<void(RecognitionDriverTest &)> arrange;
    int attempts;
    std::optional<RecognitionError> error; // none: the retry ends normally
    QString traceLine;
};

void PrintTo(const FirstFailure &failure, std::ostream *os)
{
    *os << failure.name;
}

// Re-exports protected members so the table's lambdas can reach them after casting the fixture
// they get as RecognitionDriverTest.
class RetryTableTest : public RecognitionDriverTest, public ::testing::WithParamInterface<FirstFailure> {
public:
    using RecognitionDriverTest::busyFirstSocketAfter;
    using RecognitionDriverTest::failTranscribeOnce;
    using RecognitionDriverTest::m_handler;
    using RecognitionDriverTest::m_server;
    using RecognitionDriverTest::m_timeouts;
};

TEST_P(RetryTableTest, RetriesOnlyWhatMayPassAndOnlyOnce)
{
    const FirstFailure &row = GetParam();
    row.arrange(*this);
    const auto results = drive();
    pushAll(12);
    microphone.finish();
    ASSERT_TRUE(finish(results));

    EXPECT_EQ(*attempts, row.attempts);
    if (row.error) {
        EXPECT_EQ(results->recognitionError(), row.error);
    } else {
        EXPECT_TRUE(results->endedNormally());
    }
    EXPECT_EQ(*trace, row.traceLine.isEmpty() ? QStringList() : QStringList{row.traceLine});
}

// Stalls every upgrade, not just the first, so the retry also fails to connect within 300ms.
void stallAlways(RetryTableTest &t)
{
    t.m_server.setFailure(QStringLiteral("api/v1/transcribe"), FailureRule::stalled());
    t.m_timeouts.connect = 300ms;
}

INSTANTIATE_TEST_SUITE_P(
    FirstFailures, RetryTableTest,
    ::testing::Values(
        FirstFailure{"refused_upgrade",
                     [](auto &t) { static_cast<RetryTableTest &>(t).failTranscribeOnce(FailureRule::answer(503)); }, 2,
                     std::nullopt, QStringLiteral("recognize retry after unavailable(status: 503)")},
        FirstFailure{"no_connection",
                     [](auto &t) {
                         auto &test = static_cast<RetryTableTest &>(t);
                         test.failTranscribeOnce(FailureRule::stalled());
                         test.m_timeouts.connect = 300ms;
                     },
                     2, std::nullopt, QStringLiteral("recognize retry after cannotConnect")},
        FirstFailure{"busy_twice",
                     [](auto &t) {
                         // Both sockets answer busy, so the retry fails too and its error is the
                         // one the driver gives.
                         RecognitionBehaviour b;
                         b.busySockets = 2;
                         static_cast<RetryTableTest &>(t).m_handler->setBehaviour(b);
                     },
                     2, RecognitionError::server(QStringLiteral("busy")),
                     QStringLiteral("recognize retry after server(code: busy)")},
        FirstFailure{"no_connection_twice", [](auto &t) { stallAlways(static_cast<RetryTableTest &>(t)); }, 2,
                     RecognitionError::cannotConnect(), QStringLiteral("recognize retry after cannotConnect")},
        FirstFailure{"other_server_code",
                     [](auto &t) {
                         // A server code other than busy is not retried: one attempt and no trace
                         // line.
                         static_cast<RetryTableTest &>(t).failTranscribeOnce(
                             FailureRule::errorCode(QStringLiteral("too_long")));
                     },
                     1, RecognitionError::server(QStringLiteral("too_long")), QString()},
        FirstFailure{"connection_lost",
                     [](auto &t) {
                         // A silent server ends with connectionLost once the 200ms message limit
                         // passes, and that is not retried.
                         RecognitionBehaviour b;
                         b.silent = true;
                         auto &test = static_cast<RetryTableTest &>(t);
                         test.m_handler->setBehaviour(b);
                         test.m_timeouts.message = 200ms;
                         test.m_timeouts.finish = 900ms;
                     },
                     1, RecognitionError::connectionLost(), QString()},
        FirstFailure{"finish_timed_out",
                     [](auto &t) {
                         // Without the finished flag the 200ms finish limit runs out first;
                         // finishTimedOut is not retried either.
                         RecognitionBehaviour b;
                         b.omitFinished = true;
                         auto &test = static_cast<RetryTableTest &>(t);
                         test.m_handler->setBehaviour(b);
                         test.m_timeouts.message = 900ms;
                         test.m_timeouts.finish = 200ms;
                     },
                     1, RecognitionError::finishTimedOut(), QString()}),
    [](const ::testing::TestParamInfo<FirstFailure> &info) { return std::string(info.param.name); });

TEST_F(RecognitionDriverTest, AMicrophoneStoppedDuringTheDelayEndsTheRetryRightAfterTheReplay)
{
    retryDelay = 300ms;
    busyFirstSocketAfter(chunkBytes);
    const auto results = drive();
    pushAll(4);
    // The trace line marks the first failure; the 300ms delay leaves time to finish the microphone
    // before the retry starts.
    ASSERT_TRUE(runUntil([&] { return !trace->isEmpty(); }));
    push(4);
    microphone.finish();
    ASSERT_TRUE(finish(results));

    EXPECT_TRUE(results->endedNormally());
    ASSERT_EQ(m_handler->records().size(), 2);
    EXPECT_EQ(record(1).audio, m_spoken);
    // The retry still gets all five chunks and the end marker.
    EXPECT_TRUE(record(1).endOfAudio);
}

TEST_F(RecognitionDriverTest, AMicrophoneFailureBeforeTheRetryEndsItAfterTheReplay)
{
    retryDelay = 300ms;
    busyFirstSocketAfter(chunkBytes);
    const auto results = drive();
    pushAll(4);
    ASSERT_TRUE(runUntil([&] { return !trace->isEmpty(); }));
    microphone.fail(MicrophoneBroke());
    ASSERT_TRUE(finish(results));

    EXPECT_THROW(std::rethrow_exception(results->error), MicrophoneBroke);
    EXPECT_EQ(*attempts, 2);
    ASSERT_EQ(m_handler->records().size(), 2);
    EXPECT_EQ(record(1).audio, m_spoken);
    // The retry gets all the audio but no end marker; the microphone's exception is passed on
    // instead.
    EXPECT_FALSE(record(1).endOfAudio);
}

TEST_F(RecognitionDriverTest, AnAttemptWithoutResultsThatEndsNormallyEndsTheOutput)
{
    // A channel finished before anything is sent makes an attempt that ends normally with no
    // values.
    auto [done, empty] = Channel<Recognition>::create();
    done.finish();
    auto shared = std::make_shared<RecognitionStream>(std::move(empty));
    const auto results = collect(driveRecognition(
        openMicrophone(),
        [shared, count = attempts](AudioStream) {
            ++*count;
            // Moves the stream out of the shared holder, which only works once; the driver makes
            // only one attempt here, as attempts confirms.
            return std::move(*shared);
        },
        RecognitionRetry{10ms, {}}));
    ASSERT_TRUE(finish(results));
    EXPECT_TRUE(results->endedNormally());
    EXPECT_TRUE(results->values.isEmpty());
    EXPECT_EQ(*attempts, 1);
    EXPECT_TRUE(runUntil([&] { return microphoneLeft(); }));
}

TEST_F(RecognitionDriverTest, LeavingWhileConnectingStopsEverythingWithoutARetry)
{
    m_server.setFailure(QStringLiteral("api/v1/transcribe"), FailureRule::stalled());
    // A 5s connect limit, so within the test's time only the consumer leaving can end the attempt.
    m_timeouts.connect = 5s;
    const auto results = drive();
    pushAll(2);
    // Leaves only once the upgrade is pending, so the stop falls during connection.
    ASSERT_TRUE(runUntil([&] { return !m_server.requestsTo(QStringLiteral("api/v1/transcribe")).isEmpty(); }));
    results->stop.request_stop();
    EXPECT_TRUE(runUntil([&] { return microphoneLeft(); }));
    drainEvents();
    EXPECT_EQ(*attempts, 1);
    EXPECT_TRUE(trace->isEmpty());
}

TEST_F(RecognitionDriverTest, LeavingDuringTheRetryDelayStartsNoSecondAttempt)
{
    retryDelay = 5s;
    // Busy at once, and the 5s delay keeps the driver waiting when the test leaves.
    busyFirstSocketAfter(0);
    const auto results = drive();
    pushAll(2);
    ASSERT_TRUE(runUntil([&] { return !trace->isEmpty(); }));
    results->stop.request_stop();
    EXPECT_TRUE(runUntil([&] { return microphoneLeft(); }));
    drainEvents();
    EXPECT_EQ(*attempts, 1);
}

// Whatever the pace of the capture thread and wherever the busy answer and the retry fall among
// the chunks, each attempt's server sees the dictation's audio in order, each chunk once: the
// retried one all of it.
TEST_F(RecognitionDriverTest, EveryAttemptSeesTheDictationOnceInOrderWhateverTheInterleaving)
{
    // Twenty-four runs that can be reproduced by seed; every third seed has no busy socket and so
    // no retry.
    for (quint32 seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        const int count = random.bounded(1, 40);
        const bool retry = seed % 3 != 0;
        RecognitionBehaviour behaviour;
        if (retry) {
            behaviour.busySockets = 1;
            // The busy point falls on a chunk boundary anywhere from the first to the last chunk;
            // e.g. count 10 gives 0 to 10 chunks before busy.
            behaviour.busyAfterAudioBytes = random.bounded(count + 1) * chunkBytes;
        }
        m_handler->setBehaviour(behaviour);
        // Records pile up across seeds, so this run's records are counted from before.
        const qsizetype before = m_handler->records().size();
        retryDelay = std::chrono::milliseconds(random.bounded(30));
        *attempts = 0;

        const auto results = drive();
        for (int i = 0; i < count; ++i)
            m_spoken += chunk(i);
        // Pushes from another thread at a random pace, so chunks can arrive during connection, the
        // busy answer or the retry delay. The microphone handle is captured by copy.
        std::thread producer([sender = microphone, count, seed] {
            QRandomGenerator pace(seed * 7919);
            for (int i = 0; i < count; ++i) {
                sender.push(chunk(i));
                if (pace.bounded(3) == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(pace.bounded(3000)));
            }
            sender.finish();
        });
        const bool ended = finish(results);
        // Joined before the assertions, so a failed assertion never leaves the thread running.
        producer.join();
        ASSERT_TRUE(ended);
        ASSERT_TRUE(results->endedNormally()) << results->recognitionError()->debugDescription().toStdString();

        ASSERT_EQ(m_handler->records().size() - before, retry ? 2 : 1);
        const devserver::RecognitionRecord &last = record(m_handler->records().size() - 1);
        EXPECT_EQ(last.audio, m_spoken);
        EXPECT_EQ(last.chunks, QList<qsizetype>(count, chunkBytes));
        if (retry) {
            // The failed first attempt saw a prefix of the dictation.
            EXPECT_TRUE(m_spoken.startsWith(record(before).audio));
        }
        EXPECT_EQ(results->values.last().final, ScriptedRecognizer::textFor(m_spoken.size()));
    }
}

} // namespace
} // namespace quorvel::test
