#include "RecognitionFixture.h"

#include "FailureRule.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace quorvel::test {
namespace {

using devserver::FailureRule;
using devserver::RecognitionBehaviour;
using devserver::ScriptedRecognizer;
using Kind = RecognitionError::Kind;

class RecognitionAttemptTest : public RecognitionFixture {
protected:
    std::shared_ptr<Collected> start(const RecognitionSocket::Request &request)
    {
        return collect(recognitionAttempt(request, openMicrophone(), m_timeouts));
    }
    std::shared_ptr<Collected> start() { return start(request()); }
};

TEST_F(RecognitionAttemptTest, StreamsTheAudioUnchangedAndEndsWhenTheServerHasFinished)
{
    const auto results = start();
    pushAll(12);
    microphone.finish();
    ASSERT_TRUE(finish(results));

    ASSERT_TRUE(results->endedNormally()) << results->recognitionError()->debugDescription().toStdString();
    ASSERT_FALSE(results->values.isEmpty());
    EXPECT_EQ(results->values.last(), (Recognition{ScriptedRecognizer::textFor(m_spoken.size()), QString()}));
    // The final text only grows.
    for (qsizetype i = 1; i < results->values.size(); ++i)
        EXPECT_TRUE(results->values[i].final.startsWith(results->values[i - 1].final));

    EXPECT_EQ(closeCodeOf(0), 1000);
    const devserver::RecognitionRecord &seen = record(0);
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.audio, m_spoken);
    EXPECT_EQ(seen.chunks, QList<qsizetype>(12, chunkBytes));
    EXPECT_TRUE(seen.endOfAudio);
    EXPECT_EQ(seen.appVersion, QStringLiteral("1.4.2"));
}

TEST_F(RecognitionAttemptTest, SendsExactlyTheTokenAndTheVersionBesideTheUpgradeHeaders)
{
    const auto results = start();
    microphone.finish();
    ASSERT_TRUE(finish(results));
    EXPECT_TRUE(results->endedNormally());
    // No audio: the end marker right after the opening message, and one empty result.
    EXPECT_EQ(results->values, QList<Recognition>{Recognition{}});

    const QList<devserver::HttpRequest> upgrades = m_server.requestsTo(QStringLiteral("api/v1/transcribe"));
    ASSERT_EQ(upgrades.size(), 1);
    const devserver::HttpRequest &upgrade = upgrades.first();
    EXPECT_EQ(upgrade.method, "GET");
    EXPECT_EQ(upgrade.header("Authorization"), "Bearer " + m_token.toUtf8());
    EXPECT_EQ(upgrade.header("X-Quorvel-Version"), "1.4.2");
    EXPECT_TRUE(upgrade.body.isEmpty());
    const QList<QByteArray> handshake = {"host", "upgrade", "connection", "sec-websocket-key",
                                         "sec-websocket-version", "authorization", "x-quorvel-version"};
    for (const auto &[name, value] : upgrade.headers)
        EXPECT_TRUE(handshake.contains(name.toLower())) << "unexpected header " << name.toStdString();
}

} // namespace
} // namespace quorvel::test
