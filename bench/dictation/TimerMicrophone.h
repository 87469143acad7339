#pragma once

#include <QString>

// A timer-driven microphone in the sound server of scripts/with-audio --silent, for as long as it
// lives: a null source, 16 kHz mono. Like an ALSA microphone it hands over the audio (silence) of the
// time that has passed, on the server's clock, in the fragments the capture stream asks for (at most
// 100 ms), and gives a new capture its first audio within one fragment, unlike a pipe source, which
// hands over every piece as it is written. (A null sink's monitor is no microphone: with nothing
// played into it, the sink renders two seconds ahead and sleeps until that audio is due, so a capture
// opened meanwhile gets its first audio up to two seconds late, and a held dictation of one second
// can record nothing at all.)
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
    int m_source = -1;
};
