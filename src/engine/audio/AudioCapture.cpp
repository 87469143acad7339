#include "engine/audio/AudioCapture.h"

#include <QMediaDevices>
#include <QThread>

namespace quorvel {

Microphone openMicrophone(std::optional<QString> uid, CaptureTimings timings)
{
    auto [sender, receiver] = Channel<QByteArray>::create();
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("Quorvel.audio"));
    auto *session = new CaptureSession(std::move(sender), timings);
    std::shared_ptr<CaptureSession::Handle> handle = session->handle();
    session->moveToThread(thread);
    // The session ends its thread when it finishes; both are then deleted.
    QObject::connect(thread, &QThread::finished, session, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QMetaObject::invokeMethod(
        session, [session, uid = std::move(uid)] { session->start(uid); }, Qt::QueuedConnection);
    thread->start();
    return Microphone{std::move(receiver), [handle] { handle->stop(); }};
}

QCoro::Task<bool> requestMicrophoneAccess()
{
    co_return true;
}

} // namespace quorvel
