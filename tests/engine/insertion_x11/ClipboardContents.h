#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace quorvel::test {

// The clipboard as another client of the test desktop reads it now: format -> bytes; empty when it
// holds nothing.
QList<std::pair<QString, QByteArray>> readClipboard();

// Expects every format the paste target's sample clipboard offers back on the clipboard, byte for byte.
void expectSampleClipboardBack();

} // namespace quorvel::test
