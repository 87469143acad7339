/*
 * Runs a child program to completion and hands back its standard output, or reports a gtest
 * failure with the program's standard error and returns an empty array.
 */
#include "support/Programs.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quorvel::test {

QByteArray runProgram(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    // Closing the write channel sends end of file, so a program that reads all its input can
    // finish.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace quorvel::test
