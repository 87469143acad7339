#include "support/Speech.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

bool canSpeak()
{
    return !QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty();
}

QByteArray spokenEnglish(const QString &text, int sampleRate, int channels)
{
    const QByteArray wave = run(QStringLiteral("espeak-ng"), {"-v", "en-us", "-s", "140", "--stdout", text});
    if (wave.isEmpty())
        return {};
    return run(QStringLiteral("sox"),
               {"-t", "wav", "-", "-t", "raw", "-r", QString::number(sampleRate), "-c", QString::number(channels), "-b",
                "16", "-e", "signed-integer", "-L", "-"},
               wave);
}

} // namespace quorvel::test
