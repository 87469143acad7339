/*
 * Writes a steady tone into a named pipe from a background thread, one 10 ms piece at a time;
 * drain empties the pipe through its own reading descriptor.
 */
#include "MicrophoneFeeder.h"

#include <QtEndian>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int sampleRate = 48000;
constexpr auto piece = std::chrono::milliseconds(10);
constexpr int framesPerPiece = sampleRate / 100;

// Ten milliseconds of a 400 Hz tone in both channels: a whole number of periods, so pieces join.
std::vector<char> tonePiece()
{
    // Each frame is two 16-bit samples, or 4 bytes, so a piece is 480 × 4 = 1920 bytes; 400 Hz
    // over 10 ms is 4 whole periods.
    std::vector<char> bytes(size_t(framesPerPiece) * 4);
    for (int i = 0; i < framesPerPiece; ++i) {
        const auto sample = qint16(8000 * std::sin(2 * std::numbers::pi * 400 * i / sampleRate));
        qToLittleEndian(sample, bytes.data() + i * 4);
        qToLittleEndian(sample, bytes.data() + i * 4 + 2);
    }
    return bytes;
}

} // namespace

MicrophoneFeeder::MicrophoneFeeder()
{
    if (const char *path = std::getenv("QUORVEL_VIRTUAL_MIC"))
        m_path = path;
    // Without the variable nothing opens, and isOpen stays false.
    if (m_path.empty())
        return;
    // The sound server holds the reading end, so opening for writing succeeds at once.
    m_pipe = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_pipe >= 0)
        m_thread = std::thread([this] { run(); });
}

MicrophoneFeeder::~MicrophoneFeeder()
{
    m_running = false;
    // The thread is joined before the pipe closes, so it never writes to a closed descriptor.
    if (m_thread.joinable())
        m_thread.join();
    if (m_pipe >= 0)
        ::close(m_pipe);
}

void MicrophoneFeeder::drain() const
{
    const int reader = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0)
        return;
    char sink[4096];
    // Reads until the pipe is empty, when the nonblocking read fails instead of waiting.
    while (::read(reader, sink, sizeof sink) > 0) {
    }
    ::close(reader);
}

void MicrophoneFeeder::run()
{
    const std::vector<char> bytes = tonePiece();
    auto next = std::chrono::steady_clock::now();
    while (m_running) {
        [[maybe_unused]] const ssize_t written = ::write(m_pipe, bytes.data(), bytes.size());
        next += piece;
        // Sleeping until an advancing deadline keeps the pace from drifting by the time each write
        // takes.
        std::this_thread::sleep_until(next);
    }
}
