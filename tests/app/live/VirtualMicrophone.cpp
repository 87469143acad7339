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
constexpr int frameBytes = 4;

// A tenth of a second of a 440 Hz tone in both channels; a whole number of periods, so pieces join.
QByteArray tonePiece()
{
    QByteArray piece;
    const int frames = sampleRate / piecesPerSecond;
    piece.resize(frames * frameBytes);
    for (int i = 0; i < frames; ++i) {
        const auto sample = qint16(8000 * std::sin(2 * std::numbers::pi * 440 * i / sampleRate));
        qToLittleEndian(sample, piece.data() + i * frameBytes);
        qToLittleEndian(sample, piece.data() + i * frameBytes + 2);
    }
    return piece;
}

} // namespace

VirtualMicrophone::VirtualMicrophone() : m_filler(tonePiece())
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

void VirtualMicrophone::setFiller(Filler filler)
{
    m_filler = filler == Filler::tone ? tonePiece() : QByteArray(m_filler.size(), '\0');
}

void VirtualMicrophone::say(QByteArray audio)
{
    m_said += audio;
    speak();
}

void VirtualMicrophone::speak()
{
    if (m_pipe < 0)
        return;
    // The sound server reads whatever is in the pipe, so a frame is never left half written: the
    // samples after it would be shifted.
    if (!m_frameRest.isEmpty() && !writeAll(m_frameRest))
        return;
    // What is said keeps the pipe full, so it plays without gaps, and waits when the pipe is full.
    if (!m_said.isEmpty()) {
        writeAll(m_said);
        return;
    }
    // A full pipe takes part of the filler or none of it; the rest of the piece is dropped.
    const ssize_t written = ::write(m_pipe, m_filler.constData(), size_t(m_filler.size()));
    if (written > 0 && written % frameBytes != 0)
        m_frameRest = m_filler.mid(written, frameBytes - written % frameBytes);
}

bool VirtualMicrophone::writeAll(QByteArray &bytes)
{
    const ssize_t written = ::write(m_pipe, bytes.constData(), size_t(bytes.size()));
    if (written > 0)
        bytes.remove(0, written);
    return bytes.isEmpty();
}

} // namespace quorvel::test
