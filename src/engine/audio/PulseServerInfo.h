#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>

namespace quorvel {

// The name of the sound server's default source (PulseAudio, or PipeWire's Pulse service), asked
// over a connection of its own; nullopt when no server answers within `limit` or it has none.
// Blocks the calling thread for one round trip: call it on the capture thread, never the main one.
// Qt 6.4 cannot tell: it marks an input as default when its name equals the default sink's.
std::optional<QByteArray> defaultSourceName(std::chrono::milliseconds limit = std::chrono::seconds(2));

} // namespace quorvel
