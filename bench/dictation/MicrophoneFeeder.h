#pragma once

#include <atomic>
#include <string>
#include <thread>

// Speaks a tone into the virtual microphone of scripts/with-audio --silent ($QUORVEL_VIRTUAL_MIC: 48 kHz
// stereo signed 16-bit little-endian) in 10 ms pieces at the pace of a real microphone, from a
// thread of its own, for as long as it lives. A piece the pipe cannot take is dropped, never waited
// for, as a real microphone's samples go on whether anyone listens or not.
class MicrophoneFeeder {
public:
    MicrophoneFeeder();
    ~MicrophoneFeeder();
    MicrophoneFeeder(const MicrophoneFeeder &) = delete;
    MicrophoneFeeder &operator=(const MicrophoneFeeder &) = delete;

    bool isOpen() const { return m_pipe >= 0; }
    // Throws away what the pipe holds, so a recording starts on fresh audio rather than a backlog.
    void drain() const;

private:
    void run();

    std::string m_path;
    int m_pipe = -1;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};
