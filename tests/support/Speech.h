#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel::test {

// Whether espeak-ng and sox, which make the speech below, are installed.
bool canSpeak();

// English speech made on the spot: espeak-ng speaks it with an American voice at 140 words a minute
// and sox turns it into what a microphone delivers, signed 16-bit little-endian samples at
// `sampleRate` with `channels` interleaved channels. Empty, with a test failure added, when either
// program fails.
QByteArray spokenEnglish(const QString &text, int sampleRate = 16000, int channels = 1);

} // namespace quorvel::test
