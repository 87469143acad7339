#pragma once

#include <QObject>
#include <QTimer>

namespace quorvel::test {

// Speaks into the virtual microphone of scripts/with-audio --silent: a tone, a tenth of a second at
// a time at the pace of speech, written to the pipe named by $QUORVEL_VIRTUAL_MIC (48 kHz stereo
// signed 16-bit little-endian) for as long as it lives. The sound server stops reading the pipe while
// nothing records, so what does not fit is dropped rather than waited for.
class VirtualMicrophone : public QObject {
    Q_OBJECT
public:
    VirtualMicrophone();
    ~VirtualMicrophone() override;

    bool isOpen() const { return m_pipe >= 0; }

private:
    void speak();

    int m_pipe = -1;
    QTimer m_pace;
    QByteArray m_piece;
};

} // namespace quorvel::test
