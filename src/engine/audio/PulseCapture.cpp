#include "engine/audio/PulseCapture.h"

#include "engine/audio/InputDevices.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

namespace quorvel {

namespace {

// What every chunk holds: 16 kHz, mono, signed 16-bit little-endian. The server converts whatever the
// microphone gives (a 48 kHz stereo one, a float one) to this.
constexpr pa_sample_spec captureSpec{PA_SAMPLE_S16LE, 16000, 1};

uint32_t bytesFor(std::chrono::milliseconds duration)
{
    return uint32_t(pa_usec_to_bytes(pa_usec_t(std::chrono::microseconds(duration).count()), &captureSpec));
}

// The server gathers `duration` of audio before it hands a fragment over.
pa_buffer_attr fragmentsOf(std::chrono::milliseconds duration)
{
    pa_buffer_attr attributes;
    attributes.maxlength = UINT32_MAX;
    attributes.tlength = UINT32_MAX;
    attributes.prebuf = UINT32_MAX;
    attributes.minreq = UINT32_MAX;
    attributes.fragsize = bytesFor(duration);
    return attributes;
}

void forget(pa_operation *operation)
{
    if (operation)
        pa_operation_unref(operation);
}

} // namespace

std::shared_ptr<PulseCapture> PulseCapture::open(std::optional<QString> uid, Channel<QByteArray>::Sender sender,
                                                 CaptureTimings timings)
{
    PulseConnection &connection = PulseConnection::shared();
    auto capture = std::make_shared<PulseCapture>(std::move(sender), timings, connection);
    const std::weak_ptr<PulseCapture> weak = capture;
    {
        PulseConnection::Locker locker(connection);
        capture->m_self = capture;
        connection.whenReady(
            [weak, uid = std::move(uid)](pa_context *context) {
                if (auto self = weak.lock())
                    self->start(uid, context);
            },
            [weak] {
                if (auto self = weak.lock())
                    self->finish(MicrophoneError(MicrophoneError::Kind::unavailable));
            });
    }
    // Outside the lock: a reader already gone stops the capture at once, from here.
    capture->m_onReaderGone =
        std::make_unique<std::stop_callback<std::function<void()>>>(capture->m_sender.stopToken(), [weak] {
            if (auto self = weak.lock())
                self->stop();
        });
    return capture;
}

PulseCapture::PulseCapture(Channel<QByteArray>::Sender sender, CaptureTimings timings, PulseConnection &connection)
    : m_connection(connection), m_sender(std::move(sender)), m_timings(timings)
{
}

PulseCapture::~PulseCapture()
{
    // The capture ended before its last owner let it go: nothing of libpulse is left to free.
    Q_ASSERT(m_phase == Phase::ended);
    m_onReaderGone.reset();
}

void PulseCapture::start(std::optional<QString> uid, pa_context *context)
{
    if (m_phase != Phase::waitingForServer)
        return;
    const PulseConnection::Listing &listing = m_connection.listing();
    QList<InputDevice> devices;
    for (const PulseConnection::Source &source : listing.sources)
        devices.append(InputDevice{QString::fromUtf8(source.name), source.description, isBuiltInSource(source.name)});
    const std::optional<QString> systemDefault =
        listing.defaultSource ? std::optional(QString::fromUtf8(*listing.defaultSource)) : std::nullopt;
    const std::optional<qsizetype> chosen = chooseAmong(devices, uid, systemDefault);
    if (!chosen)
        return finish(MicrophoneError(MicrophoneError::Kind::unavailable));
    const PulseConnection::Source &source = listing.sources[*chosen];

    m_stream = pa_stream_new(context, "Dictation", &captureSpec, nullptr);
    if (!m_stream)
        return finish(MicrophoneError(MicrophoneError::Kind::unavailable));
    pa_stream_set_state_callback(
        m_stream, [](pa_stream *, void *self) { static_cast<PulseCapture *>(self)->onStreamState(); }, this);
    pa_stream_set_read_callback(
        m_stream, [](pa_stream *, size_t, void *self) { static_cast<PulseCapture *>(self)->onReadable(); }, this);
    const pa_buffer_attr attributes = fragmentsOf(m_timings.firstFragment);
    // The source's own latency follows the fragment, so it wakes only to hand one over; a stream
    // whose source goes is ended, not moved to another microphone.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(m_stream, source.name.constData(), &attributes, flags) < 0)
        return finish(MicrophoneError(MicrophoneError::Kind::unavailable));
    m_sourceIndex = source.index;
    m_phase = Phase::connecting;
    m_connection.addListener(this);
}

void PulseCapture::stop()
{
    PulseConnection::Locker locker(m_connection);
    stopLocked();
}

void PulseCapture::stopLocked()
{
    switch (m_phase) {
    case Phase::waitingForServer:
    case Phase::connecting:
        // Nothing was captured yet.
        return finish(std::nullopt);
    case Phase::capturing:
        m_phase = Phase::draining;
        // The drain has limits of its own, far shorter.
        if (m_stall)
            m_connection.freeTimer(std::exchange(m_stall, nullptr));
        onReadable();
        if (m_phase == Phase::draining)
            askForHeldAudio();
        return;
    case Phase::draining:
    case Phase::ended:
        return;
    }
}

void PulseCapture::onStreamState()
{
    switch (pa_stream_get_state(m_stream)) {
    case PA_STREAM_READY:
        if (m_phase == Phase::connecting) {
            m_phase = Phase::capturing;
            m_sourceIndex = pa_stream_get_device_index(m_stream);
        }
        return;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        break;
    case PA_STREAM_UNCONNECTED:
    case PA_STREAM_CREATING:
        return;
    }
    if (m_phase == Phase::connecting)
        return finish(MicrophoneError(MicrophoneError::Kind::unavailable));
    if (m_phase == Phase::draining)
        return finish(std::nullopt);
    // The server ends a stream whose source goes (unplugged) before it announces the removal; whether
    // the source is still there tells a disconnection from a failure.
    pa_context *context = pa_stream_get_context(m_stream);
    if (!context || pa_context_get_state(context) != PA_CONTEXT_READY)
        return finish(MicrophoneError(MicrophoneError::Kind::failed));
    auto *weak = new std::weak_ptr<PulseCapture>(weak_from_this());
    pa_operation *asking = pa_context_get_source_info_by_index(
        context, m_sourceIndex,
        [](pa_context *, const pa_source_info *info, int eol, void *userdata) {
            auto *capture = static_cast<std::weak_ptr<PulseCapture> *>(userdata);
            if (auto self = capture->lock())
                self->finish(MicrophoneError(info && eol == 0 ? MicrophoneError::Kind::failed
                                                              : MicrophoneError::Kind::disconnected));
            if (eol != 0)
                delete capture;
        },
        weak);
    if (!asking) {
        delete weak;
        return finish(MicrophoneError(MicrophoneError::Kind::failed));
    }
    pa_operation_unref(asking);
}

void PulseCapture::onReadable()
{
    if (m_phase != Phase::capturing && m_phase != Phase::draining)
        return;
    // Everything readable is one chunk: what the server handed over since the last callback.
    QByteArray chunk;
    const size_t readable = pa_stream_readable_size(m_stream);
    if (readable == size_t(-1) || readable == 0)
        return;
    chunk.reserve(qsizetype(readable));
    while (pa_stream_readable_size(m_stream) > 0) {
        const void *data = nullptr;
        size_t length = 0;
        if (pa_stream_peek(m_stream, &data, &length) < 0 || length == 0)
            break;
        // A hole (no data) is audio the server lost; nothing of it is made up.
        if (data)
            chunk.append(static_cast<const char *>(data), qsizetype(length));
        pa_stream_drop(m_stream);
    }
    if (!chunk.isEmpty())
        deliver(std::move(chunk));
}

void PulseCapture::deliver(QByteArray chunk)
{
    const qsizetype length = chunk.size();
    if (!m_sender.push(std::move(chunk)))
        return finish(std::nullopt); // nobody reads any more
    if (m_phase == Phase::draining) {
        if (m_heldBytes) {
            *m_heldBytes -= length;
            if (*m_heldBytes <= 0)
                finish(std::nullopt);
        }
        return;
    }
    if (!m_widened) {
        // The first chunk came quickly; the rest come in long fragments, waking everyone less.
        m_widened = true;
        const pa_buffer_attr attributes = fragmentsOf(m_timings.fragment);
        forget(pa_stream_set_buffer_attr(m_stream, &attributes, nullptr, nullptr));
    }
    if (m_stall)
        m_connection.restartTimer(m_stall, m_timings.stallLimit);
    else
        m_stall = m_connection.startTimer(m_timings.stallLimit,
                                          [this] { finish(MicrophoneError(MicrophoneError::Kind::failed)); });
}

// At the stop, the server may still hold up to a fragment of audio captured before it: in the
// device's buffer, in its queue for the stream, on the way. The fragment is shortened, so the source
// hands over what it holds at once, and the timing the server reports then says how much is still to
// come: the capture ends once that much has arrived (or, should some never come, a little after its
// length).
void PulseCapture::askForHeldAudio()
{
    const pa_buffer_attr attributes = fragmentsOf(std::min(m_timings.firstFragment, m_timings.fragment));
    forget(pa_stream_set_buffer_attr(m_stream, &attributes, nullptr, nullptr));
    m_drainLimit =
        m_connection.startTimer(m_timings.fragment + m_timings.drainMargin, [this] { finish(std::nullopt); });
    m_askingHeld = pa_stream_update_timing_info(
        m_stream, [](pa_stream *, int, void *self) { static_cast<PulseCapture *>(self)->onHeldAudioKnown(); }, this);
    if (!m_askingHeld)
        finish(std::nullopt);
}

void PulseCapture::onHeldAudioKnown()
{
    if (m_askingHeld)
        pa_operation_unref(std::exchange(m_askingHeld, nullptr));
    if (m_phase != Phase::draining)
        return;
    const pa_timing_info *timing = pa_stream_get_timing_info(m_stream);
    if (!timing)
        return finish(std::nullopt);
    // Captured but not yet read: in the device, in the server's queue and on the way or here.
    const int64_t inDevice = std::min<int64_t>(int64_t(pa_usec_to_bytes(timing->source_usec, &captureSpec)),
                                               2 * int64_t(bytesFor(m_timings.fragment)));
    int64_t queued = int64_t(pa_stream_readable_size(m_stream));
    if (!timing->read_index_corrupt && !timing->write_index_corrupt)
        queued = std::max(queued, timing->write_index - timing->read_index);
    m_heldBytes = inDevice + queued;
    if (*m_heldBytes <= 0)
        return finish(std::nullopt);
    const auto heldFor = std::chrono::microseconds(pa_bytes_to_usec(uint64_t(*m_heldBytes), &captureSpec));
    m_connection.restartTimer(m_drainLimit, heldFor + m_timings.drainMargin);
    onReadable();
}

void PulseCapture::sourceRemoved(uint32_t index)
{
    if (index != m_sourceIndex)
        return;
    // A stop that came first decides; a source gone before the stream was ready was never opened.
    if (m_phase == Phase::draining)
        return finish(std::nullopt);
    finish(MicrophoneError(m_phase == Phase::connecting ? MicrophoneError::Kind::unavailable
                                                        : MicrophoneError::Kind::disconnected));
}

void PulseCapture::serverLost()
{
    if (m_phase == Phase::draining)
        return finish(std::nullopt);
    finish(MicrophoneError(m_phase == Phase::connecting ? MicrophoneError::Kind::unavailable
                                                        : MicrophoneError::Kind::failed));
}

void PulseCapture::finish(std::optional<MicrophoneError> error)
{
    if (m_phase == Phase::ended)
        return;
    // Lives to the end of this call even when the capture held the last reference to itself.
    const std::shared_ptr<PulseCapture> keep = std::move(m_self);
    m_phase = Phase::ended;
    m_connection.removeListener(this);
    if (m_stall)
        m_connection.freeTimer(std::exchange(m_stall, nullptr));
    if (m_drainLimit)
        m_connection.freeTimer(std::exchange(m_drainLimit, nullptr));
    if (m_askingHeld) {
        pa_operation_cancel(m_askingHeld);
        pa_operation_unref(std::exchange(m_askingHeld, nullptr));
    }
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(std::exchange(m_stream, nullptr));
    }
    if (error)
        m_sender.fail(*error);
    else
        m_sender.finish();
}

} // namespace quorvel
