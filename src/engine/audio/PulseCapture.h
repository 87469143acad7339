#pragma once

#include "base/async/Channel.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/PulseConnection.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

struct pa_operation;
struct pa_stream;
struct pa_time_event;

namespace quorvel {

// Durations of capture; tests may shorten them.
struct CaptureTimings {
    // How much audio the server gathers before handing over the first chunk: short, so that the
    // first words reach recognition at once.
    std::chrono::milliseconds firstFragment{10};
    // The length of every later chunk. Longer chunks wake the application and the server less often
    // (about ten times a second); recognition gains nothing from shorter ones.
    std::chrono::milliseconds fragment{100};
    // A capturing source gives audio all the time, silence included; one that has given nothing for
    // this long since its last chunk has stopped working (a hung device, a stream the server
    // dropped). Counted from the first chunk, so a slow start (a Bluetooth headset switching
    // profiles) is not taken for a failure.
    std::chrono::milliseconds stallLimit{3000};
    // At the stop, how much longer than the audio the server still holds the capture waits for it.
    std::chrono::milliseconds drainMargin{50};
};

// One opened microphone: a record stream on the shared sound-server connection, from the opening to
// the end of its channel. Every member runs with the connection's loop locked or on its thread;
// other threads only call stop(). Keeps itself alive until its channel has ended.
class PulseCapture final : public PulseConnection::Listener, public std::enable_shared_from_this<PulseCapture> {
public:
    // Starts capturing from the source with `uid`, or the one the rule chooses; returns at once.
    // Every failure arrives as the end of the channel with a MicrophoneError.
    static std::shared_ptr<PulseCapture> open(std::optional<QString> uid, Channel<QByteArray>::Sender sender,
                                              CaptureTimings timings = {});

    PulseCapture(Channel<QByteArray>::Sender sender, CaptureTimings timings, PulseConnection &connection);
    ~PulseCapture();

    // From any thread, any number of times: hands over the audio captured so far, the part the
    // server still holds included, then ends the channel normally.
    void stop();

private:
    enum class Phase { waitingForServer, connecting, capturing, draining, ended };

    void start(std::optional<QString> uid, pa_context *context);
    void stopLocked();
    void onStreamState();
    void onReadable();
    void deliver(QByteArray chunk);
    void askForHeldAudio();
    void onHeldAudioKnown();
    void finish(std::optional<MicrophoneError> error);

    void sourceRemoved(uint32_t index) override;
    void serverLost() override;

    PulseConnection &m_connection;
    Channel<QByteArray>::Sender m_sender;
    const CaptureTimings m_timings;
    std::shared_ptr<PulseCapture> m_self;
    std::unique_ptr<std::stop_callback<std::function<void()>>> m_onReaderGone;
    Phase m_phase = Phase::waitingForServer;
    pa_stream *m_stream = nullptr;
    uint32_t m_sourceIndex = UINT32_MAX;
    pa_time_event *m_stall = nullptr;
    pa_time_event *m_drainLimit = nullptr;
    // The question for the held audio, cancelled should the capture end before its answer.
    pa_operation *m_askingHeld = nullptr;
    bool m_widened = false;
    // At a stop: the bytes still to come of what the server held; none until it has answered.
    std::optional<int64_t> m_heldBytes;
};

} // namespace quorvel
