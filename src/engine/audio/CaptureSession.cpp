#include "engine/audio/CaptureSession.h"

#include "engine/audio/InputDevices.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QtDebug>

namespace quorvel {

namespace {

constexpr int sampleRate = 16000;
constexpr int bytesPerSecond = sampleRate * 2;

// Qt's Int16 samples are in the machine's byte order; the chunks promise little-endian.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "capture delivers samples in the machine's byte order");

QAudioFormat wantedFormat()
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setChannelConfig(QAudioFormat::ChannelConfigMono);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

bool isWanted(const QAudioFormat &format)
{
    return format.sampleRate() == sampleRate && format.channelCount() == 1 &&
           format.sampleFormat() == QAudioFormat::Int16;
}

} // namespace

void CaptureSession::Handle::stop()
{
    QMutexLocker locker(&m_mutex);
    // Posted under the lock, so the session cannot be deleted meanwhile.
    if (m_session)
        QMetaObject::invokeMethod(m_session, &CaptureSession::stop, Qt::QueuedConnection);
}

void CaptureSession::Handle::fail(MicrophoneError::Kind kind)
{
    QMutexLocker locker(&m_mutex);
    if (m_session) {
        QMetaObject::invokeMethod(
            m_session, [session = m_session, kind] { session->finish(MicrophoneError(kind)); }, Qt::QueuedConnection);
    }
}

CaptureSession::CaptureSession(Channel<QByteArray>::Sender sender, CaptureTimings timings)
    : m_sender(std::move(sender)), m_timings(timings), m_buffer(bytesPerSecond, Qt::Uninitialized)
{
    m_handle->m_session = this;
    m_onReaderGone = std::make_unique<std::stop_callback<std::function<void()>>>(
        m_sender.stopToken(), [handle = m_handle] { handle->stop(); });
}

CaptureSession::~CaptureSession()
{
    // First, so that a reader leaving right now finds the handle still there.
    m_onReaderGone.reset();
    {
        QMutexLocker locker(&m_handle->m_mutex);
        m_handle->m_session = nullptr;
    }
    teardown();
    if (!m_ended)
        m_sender.fail(MicrophoneError(MicrophoneError::Kind::failed));
}

void CaptureSession::start(const std::optional<QString> &uid)
{
    if (m_ended)
        return;
    const std::optional<QAudioDevice> device = chooseInputDevice(uid);
    if (!device || !startSource(*device))
        return finish(MicrophoneError(MicrophoneError::Kind::unavailable));

    // The watch tells when the device goes or the server is lost; Qt's own announcement of changed
    // inputs is heeded too, for the Qt versions that make it.
    m_watch = PulseSourceWatch::start(m_deviceId, [handle = m_handle](PulseSourceWatch::Event event) {
        handle->fail(event == PulseSourceWatch::Event::sourceRemoved ? MicrophoneError::Kind::disconnected
                                                                     : MicrophoneError::Kind::failed);
    });
    if (!m_watch)
        return finish(MicrophoneError(MicrophoneError::Kind::unavailable));
    m_devices = new QMediaDevices(this);
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &CaptureSession::checkDevicePresent);
    m_stall = new QTimer(this);
    m_stall->setSingleShot(true);
    connect(m_stall, &QTimer::timeout, this, [this] { finish(MicrophoneError(MicrophoneError::Kind::failed)); });
}

bool CaptureSession::startSource(const QAudioDevice &device)
{
    m_deviceId = device.id();
    m_source = std::make_unique<QAudioSource>(device, wantedFormat());
    const qsizetype periodBytes = qsizetype(bytesPerSecond * m_timings.period.count() / 1000) & ~qsizetype(1);
    m_source->setBufferSize(periodBytes);
    m_input = m_source->start();
    if (!m_input || m_source->error() != QAudio::NoError)
        return false;
    // The sound server converts rate and channels to what the stream asks for (a 48 kHz stereo
    // microphone still gives 16 kHz mono); a source that would deliver anything else is refused
    // rather than passed on mislabelled.
    if (!isWanted(m_source->format())) {
        qWarning("Capture: the source delivers %d Hz, %d channels, sample format %d", m_source->format().sampleRate(),
                 m_source->format().channelCount(), int(m_source->format().sampleFormat()));
        return false;
    }
    connect(m_input, &QIODevice::readyRead, this, &CaptureSession::readAvailable);
    // Queued: the source must not be torn down inside its own signal.
    connect(m_source.get(), &QAudioSource::stateChanged, this, &CaptureSession::onStateChanged, Qt::QueuedConnection);
    return true;
}

void CaptureSession::readAvailable()
{
    if (!m_input)
        return;
    // One read takes every buffer the server has handed over since the last one.
    const qint64 length = m_input->read(m_buffer.data(), m_buffer.size());
    if (length <= 0)
        return;
    m_sender.push(QByteArray(m_buffer.constData(), length));
    if (m_stall)
        m_stall->start(m_timings.stallLimit);
}

void CaptureSession::onStateChanged(QAudio::State state)
{
    if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError)
        finish(MicrophoneError(MicrophoneError::Kind::failed));
}

void CaptureSession::checkDevicePresent()
{
    if (m_ended)
        return;
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
        if (device.id() == m_deviceId)
            return;
    }
    finish(MicrophoneError(MicrophoneError::Kind::disconnected));
}

void CaptureSession::stop()
{
    if (m_ended)
        return;
    readAvailable();
    finish(std::nullopt);
}

void CaptureSession::finish(std::optional<MicrophoneError> error)
{
    if (m_ended)
        return;
    m_ended = true;
    teardown();
    if (error)
        m_sender.fail(*error);
    else
        m_sender.finish();
    thread()->quit();
}

void CaptureSession::teardown()
{
    // First, so that no event of the watch comes in while the source goes.
    m_watch.reset();
    delete m_stall;
    m_stall = nullptr;
    delete m_devices;
    m_devices = nullptr;
    if (m_source) {
        m_source->disconnect(this);
        if (m_input)
            m_input->disconnect(this);
        m_input = nullptr;
        m_source->stop();
        // Qt's source runs the thread's pending events as it goes; m_ended keeps them harmless.
        m_source.reset();
    }
}

} // namespace quorvel
