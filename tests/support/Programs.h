#pragma once

#include <QByteArray>
#include <QStringList>

namespace quorvel::test {

// Runs `program` with `arguments`, `input` on its standard input, and gives its standard output.
// Empty, with a test failure added, when it does not end normally with status 0 within 30 s.
QByteArray runProgram(const QString &program, const QStringList &arguments, const QByteArray &input = {});

} // namespace quorvel::test
