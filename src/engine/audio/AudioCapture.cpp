/*
 * Connects a new channel's sending end to a sound-server capture and returns the receiving end
 * with a stop action whose shared pointer keeps the capture alive.
 */
#include "engine/audio/AudioCapture.h"

namespace quorvel {

Microphone openMicrophone(std::optional<QString> uid, CaptureTimings timings)
{
    auto [sender, receiver] = Channel<QByteArray>::create();
    std::shared_ptr<PulseCapture> capture = PulseCapture::open(std::move(uid), std::move(sender), timings);
    return Microphone{std::move(receiver), [capture] { capture->stop(); }};
}

QCoro::Task<bool> requestMicrophoneAccess()
{
    co_return true;
}

} // namespace quorvel
