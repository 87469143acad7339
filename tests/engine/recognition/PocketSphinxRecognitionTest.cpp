#include "RecognitionFixture.h"

#include "PocketSphinxRecognizer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quorvel::test {
namespace {

// English speech made on the spot: espeak-ng speaks, sox turns it into what a microphone delivers.
QByteArray spokenEnglish(const QString &text)
{
    QTemporaryDir folder;
    const QString wave = folder.filePath(QStringLiteral("speech.wav"));
    const QString raw = folder.filePath(QStringLiteral("speech.raw"));
    QProcess speak;
    speak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"),
                                              QStringLiteral("140"), QStringLiteral("-w"), wave, text});
    if (!speak.waitForFinished(30000) || speak.exitCode() != 0)
        return {};
    QProcess convert;
    convert.start(QStringLiteral("sox"),
                  {wave, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
                   QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-e"), QStringLiteral("signed-integer"),
                   QStringLiteral("-L"), QStringLiteral("-t"), QStringLiteral("raw"), raw});
    if (!convert.waitForFinished(30000) || convert.exitCode() != 0)
        return {};
    QFile file(raw);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PocketSphinxRecognitionTest : public RecognitionFixture {};

TEST_F(PocketSphinxRecognitionTest, RecognisesSpokenEnglishWordsAndFinishes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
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
    for (qsizetype at = 0; at < audio.size(); at += chunkBytes)
        microphone.push(audio.mid(at, chunkBytes));
    microphone.finish();
    ASSERT_TRUE(finish(results, 120s));

    ASSERT_TRUE(results->endedNormally()) << results->recognitionError()->debugDescription().toStdString();
    ASSERT_FALSE(results->values.isEmpty());
    EXPECT_FALSE(results->values.last().final.trimmed().isEmpty());
    RecordProperty("recognized", results->values.last().final.toStdString());
    EXPECT_TRUE(results->values.last().live.isEmpty());
}

} // namespace
} // namespace quorvel::test
