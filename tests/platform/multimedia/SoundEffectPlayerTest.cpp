/*
 * Checks every bundled sound effect. Each must be a mono 16-bit PCM WAV lasting between 0.05 and
 * 0.5 seconds, and the player must finish loading it. Playing the sounds, or other names, with no
 * output device must neither fail nor leave a sound still loading at exit.
 */
#include "platform/multimedia/SoundEffectPlayer.h"
#include "support/EventLoop.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Reads the RIFF header of a PCM WAV file: channels, rate, bits and the length of its data.
struct WavFormat {
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    quint32 dataBytes = 0;
};

std::optional<WavFormat> readWav(const QByteArray &bytes)
{
    // 44 bytes is the smallest file that holds the RIFF and WAVE tags, a fmt chunk and a data
    // chunk header; anything shorter or mislabelled is rejected.
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    WavFormat format;
    // Chunks start after the 12-byte RIFF header; each is a 4-byte id, a 4-byte little-endian
    // size, then its body.
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (id == "fmt ") {
            // Offsets count from the chunk id: 8 bytes of header, then a 2-byte format tag, so
            // channels sit at 10, the sample rate at 12 and bits per sample at 22.
            format.channels = qFromLittleEndian<quint16>(bytes.constData() + at + 10);
            format.rate = qFromLittleEndian<quint32>(bytes.constData() + at + 12);
            format.bits = qFromLittleEndian<quint16>(bytes.constData() + at + 22);
        } else if (id == "data") {
            format.dataBytes = size;
        }
        // Chunk bodies are padded to an even length, so a 17-byte chunk advances 8 + 17 + 1 = 26
        // bytes.
        at += 8 + size + (size % 2);
    }
    return format;
}

TEST(SoundEffectPlayerTest, EverySoundIsAShortPlayableWav)
{
    SoundEffectPlayer player;
    for (const QString &name : SoundEffectPlayer::names()) {
        SCOPED_TRACE(name.toStdString());
        // The ':' prefix turns the source URL's path into a Qt resource path.
        QFile file(QLatin1Char(':') + SoundEffectPlayer::source(name).path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::optional<WavFormat> format = readWav(file.readAll());
        ASSERT_TRUE(format);
        EXPECT_EQ(format->channels, 1);
        EXPECT_EQ(format->bits, 16);
        // Mono 16-bit frames take 2 bytes each, so 8820 data bytes at 44100 Hz last 0.1 seconds.
        const double seconds = double(format->dataBytes) / (format->rate * 2.0);
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 0.5);
        EXPECT_TRUE(runUntil([&] { return player.isLoaded(name); }));
    }
}

TEST(SoundEffectPlayerTest, PlayingWithoutAnOutputDeviceOrAnUnknownNameDoesNothing)
{
    SoundEffectPlayer player;
    for (const QString &name : SoundEffectPlayer::names())
        player.play(name);
    player.play(QStringLiteral("Glass"));
    player.play(QString());
    drainEvents();
    // Qt's sample cache deadlocks at the end of the process when a sound is still being decoded then.
    for (const QString &name : SoundEffectPlayer::names())
        EXPECT_TRUE(runUntil([&] { return player.isLoaded(name); })) << name.toStdString();
}

} // namespace
} // namespace quorvel::test
