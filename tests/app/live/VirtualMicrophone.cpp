#include "VirtualMicrophone.h"

#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <numbers>

namespace quorvel::test {
namespace {

constexpr int sampleRate = 48000;
constexpr int piecesPerSecond = 10;

// A tenth of a second of a 440 Hz tone in both channels; a whole number of periods, so pieces join.
QByteArray tonePiece()
{
    QByteArray piece;
    const int frames = sampleRate / piecesPerSecond;
    piece.resize(frames * 4);
    for (int i = 0; i < frames; ++i) {
        const auto sample = qint16(8000 * std::sin(2 * std::numbers::pi * 440 * i / sampleRate));
        qToLittleEndian(sample, piece.data() + i * 4);
        qToLittleEndian(sample, piece.data() + i * 4 + 2);
    }
    return piece;
}

} // namespace

VirtualMicrophone::VirtualMicrophone() : m_piece(tonePiece())
{
    const QByteArray path = qgetenv("QUORVEL_VIRTUAL_MIC");
    if (path.isEmpty())
        return;
    // The sound server holds the pipe's reading end, so opening it for writing succeeds at once.
    m_pipe = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_pipe < 0)
        return;
    m_pace.setInterval(1000 / piecesPerSecond);
    connect(&m_pace, &QTimer::timeout, this, &VirtualMicrophone::speak);
    m_pace.start();
}

VirtualMicrophone::~VirtualMicrophone()
{
    if (m_pipe >= 0)
        ::close(m_pipe);
}

void VirtualMicrophone::speak()
{
    // A full pipe takes part of the piece or none of it; the rest is dropped.
    [[maybe_unused]] const ssize_t written = ::write(m_pipe, m_piece.constData(), size_t(m_piece.size()));
}

} // namespace quorvel::test
