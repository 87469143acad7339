#pragma once

#include "base/async/Channel.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>

namespace quorvel {

// Why capture could not start or went on no longer. The message is shown to the user unchanged.
class MicrophoneError : public std::exception {
public:
    enum class Kind { unavailable, disconnected, failed };

    explicit MicrophoneError(Kind kind);

    Kind kind() const { return m_kind; }
    // "Не удалось открыть микрофон.", "Микрофон отключился.", "Микрофон перестал отвечать."
    QString errorDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    friend bool operator==(const MicrophoneError &a, const MicrophoneError &b) { return a.m_kind == b.m_kind; }

private:
    Kind m_kind;
    QByteArray m_what;
};

// One opened microphone for one dictation. `audio` yields the sample data of each captured buffer
// (16 kHz, mono, signed 16-bit little-endian) in capture order, without limit; it ends normally after
// stop() and the queued chunks, or with a MicrophoneError. `stop` may be called from any thread, any
// number of times; only the first call does anything.
struct Microphone {
    Channel<QByteArray>::Receiver audio;
    std::function<void()> stop;
};

// A microphone as the settings list it.
struct InputDevice {
    QString uid;
    QString name;
    bool isBuiltIn = false;

    friend bool operator==(const InputDevice &, const InputDevice &) = default;
};

} // namespace quorvel
