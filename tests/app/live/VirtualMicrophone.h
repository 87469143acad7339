#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

namespace quorvel::test {

// Speaks into the virtual microphone of scripts/with-audio --silent, written to the pipe named by
// $QUORVEL_VIRTUAL_MIC (48 kHz stereo signed 16-bit little-endian) for as long as it lives: a filler
// (a tone, or silence) a tenth of a second at a time at the pace of speech, and what it is told to
// say. The sound server stops reading the pipe while nothing records, so filler that does not fit is
// dropped rather than waited for; what it is told to say is never dropped.
class VirtualMicrophone : public QObject {
    Q_OBJECT
public:
    enum class Filler { tone, silence };

    VirtualMicrophone();
    ~VirtualMicrophone() override;

    bool isOpen() const { return m_pipe >= 0; }
    void setFiller(Filler filler);
    // Says `audio` (48 kHz stereo) after what is in the pipe now, then goes back to the filler.
    void say(QByteArray audio);
    // Whether everything given to say() is in the pipe.
    bool hasSaidEverything() const { return m_said.isEmpty(); }

private:
    void speak();
    // Writes what fits of `bytes` and removes it from them; whether all of it went.
    bool writeAll(QByteArray &bytes);

    int m_pipe = -1;
    QTimer m_pace;
    QByteArray m_filler;
    QByteArray m_said;
    QByteArray m_frameRest;
};

} // namespace quorvel::test
