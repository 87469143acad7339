#pragma once

#include <QString>

// A timer-driven microphone in the sound server of scripts/with-audio --silent, for as long as it
// lives: a null sink's monitor remapped as a source, 16 kHz mono. It hands over audio (silence) on the
// server's clock in the fragments the capture stream asks for, waking as an ALSA microphone does,
// unlike a pipe source, which hands over every piece as it is written.
class TimerMicrophone {
public:
    TimerMicrophone();
    ~TimerMicrophone();
    TimerMicrophone(const TimerMicrophone &) = delete;
    TimerMicrophone &operator=(const TimerMicrophone &) = delete;

    bool isOpen() const { return m_source >= 0; }
    // The source's name, the microphone's identifier.
    static QString name();

private:
    int m_sink = -1;
    int m_source = -1;
};
