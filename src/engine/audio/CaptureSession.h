#pragma once

#include "base/async/Channel.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/PulseSourceWatch.h"

#include <QAudio>
#include <QByteArray>
#include <QIODevice>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

class QAudioDevice;
class QAudioSource;
class QMediaDevices;
class QTimer;

namespace quorvel {

// Durations of capture; tests may shorten them.
struct CaptureTimings {
    // How much audio the sound server gathers before handing it over: the length of a chunk.
    std::chrono::milliseconds period{20};
    // A capturing source gives audio all the time, silence included; one that has given nothing for
    // this long since its last chunk has stopped working (its stream was dropped, the device hung),
    // which Qt 6.4 does not report. Counted from the first chunk, so a slow start (a Bluetooth
    // headset switching profiles) is not taken for a failure.
    std::chrono::milliseconds stallLimit{3000};
};

// One opened microphone, living on its own capture thread and owning the audio source there. Every
// member runs on that thread; other threads reach it only through a Handle.
class CaptureSession : public QObject {
    Q_OBJECT

public:
    // How other threads ask a session to stop, also after it is gone: stopping a session that has
    // ended does nothing.
    class Handle {
    public:
        void stop();
        // Ends the capture with an error of this kind; from the sound server's watch.
        void fail(MicrophoneError::Kind kind);

    private:
        friend class CaptureSession;
        QMutex m_mutex;
        CaptureSession *m_session = nullptr; // guarded by m_mutex; null once the session is gone
    };

    CaptureSession(Channel<QByteArray>::Sender sender, CaptureTimings timings);
    ~CaptureSession() override;

    std::shared_ptr<Handle> handle() const { return m_handle; }

    // Chooses the device and starts capturing; ends with `unavailable` when it cannot.
    void start(const std::optional<QString> &uid);
    // Hands over what the source has gathered, then ends normally.
    void stop();

private:
    bool startSource(const QAudioDevice &device);
    void readAvailable();
    void onStateChanged(QAudio::State state);
    void checkDevicePresent();
    // Tears down and ends the stream, with the error when one is given; then ends the thread.
    void finish(std::optional<MicrophoneError> error);
    void teardown();

    Channel<QByteArray>::Sender m_sender;
    const CaptureTimings m_timings;
    std::shared_ptr<Handle> m_handle = std::make_shared<Handle>();
    // The reader going away stops the capture.
    std::unique_ptr<std::stop_callback<std::function<void()>>> m_onReaderGone;
    QByteArray m_deviceId;
    std::unique_ptr<QAudioSource> m_source;
    // Owned by m_source, which deletes it when the sound server goes away.
    QPointer<QIODevice> m_input;
    QMediaDevices *m_devices = nullptr;
    std::unique_ptr<PulseSourceWatch> m_watch;
    QTimer *m_stall = nullptr;
    QByteArray m_buffer;
    bool m_ended = false;
};

} // namespace quorvel
