/*
 * Makes test speech by piping espeak-ng's WAV output through sox into raw microphone-style
 * samples, both runs going through runProgram.
 */
#include "support/Speech.h"

#include "support/Programs.h"

#include <QStandardPaths>

namespace quorvel::test {

bool canSpeak()
{
    // Both programs are required, since neither can make the samples alone.
    return !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty();
}

QByteArray spokenEnglish(const QString &text, int sampleRate, int channels)
{
    const QByteArray wave = runProgram(QStringLiteral("espeak-ng"), {"-v", "en-us", "-s", "140", "--stdout", text});
    // runProgram has already added a failure here, so sox is not run on empty input.
    if (wave.isEmpty())
        return {};
    return runProgram(QStringLiteral("sox"),
                      {"-t", "wav", "-", "-t", "raw", "-r", QString::number(sampleRate), "-c",
                       QString::number(channels), "-b", "16", "-e", "signed-integer", "-L", "-"},
                      wave);
}

} // namespace quorvel::test
