/*
 * Runs one whole recognition attempt against the development server using the real PocketSphinx
 * recognizer. It feeds synthesised English speech followed by silence and checks that the last
 * result has non-empty final text and no live text. The test is skipped when speech cannot be
 * made, and it fails early when the recognizer cannot be created.
 */
#include "RecognitionFixture.h"

#include "PocketSphinxRecognizer.h"

#include "support/Speech.h"

namespace quorvel::test {
namespace {

class PocketSphinxRecognitionTest : public RecognitionFixture {};

TEST_F(PocketSphinxRecognitionTest, RecognisesSpokenEnglishWordsAndFinishes)
{
    if (!canSpeak())
        GTEST_SKIP() << "espeak-ng and sox make the speech";
    ASSERT_NE(devserver::PocketSphinxRecognizer::create(), nullptr) << "the English model is not installed";
    m_handler = new devserver::StreamingRecognitionHandler(
        [] { return std::unique_ptr<devserver::Recognizer>(devserver::PocketSphinxRecognizer::create()); });
    m_server.setRecognitionHandler(m_handler);

    const QByteArray speech = spokenEnglish(QStringLiteral("hello world. this is a test of the recognition"));
    ASSERT_GT(speech.size(), 16000);
    // Loading the model and decoding are slow under the sanitizers on a busy machine.
    m_timeouts.connect = 30s;
    m_timeouts.message = 30s;
    m_timeouts.finish = 30s;
    const auto results = collect(recognitionAttempt(request(), openMicrophone(), m_timeouts));
    // A second of silence after the speech, as when the user pauses before stopping.
    const QByteArray audio = speech + QByteArray(32000, '\0');
    // Cuts the audio into chunkBytes pieces; the last piece is shorter when the size is not a
    // multiple of chunkBytes.
    for (qsizetype at = 0; at < audio.size(); at += chunkBytes)
        microphone.push(audio.mid(at, chunkBytes));
    microphone.finish();
    ASSERT_TRUE(finish(results, 120s));

    ASSERT_TRUE(results->endedNormally()) << results->recognitionError()->debugDescription().toStdString();
    ASSERT_FALSE(results->values.isEmpty());
    EXPECT_FALSE(results->values.last().final.trimmed().isEmpty());
    // Puts the recognised text in the test report, so it can be read even though only its presence
    // is checked.
    RecordProperty("recognized", results->values.last().final.toStdString());
    EXPECT_TRUE(results->values.last().live.isEmpty());
}

} // namespace
} // namespace quorvel::test
