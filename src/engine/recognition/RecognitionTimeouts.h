#pragma once

#include <QtGlobal>

#include <chrono>

namespace quorvel {

// Every time limit of one recognition attempt; tests shorten them.
struct RecognitionTimeouts {
    using ms = std::chrono::milliseconds;

    // The WebSocket upgrade as a whole.
    ms upgrade = std::chrono::seconds(60);
    // Sending the opening message, connection included.
    ms connect = std::chrono::seconds(8);
    // After a failed connect: how long the server's first message (an error code) may take.
    ms firstMessageAfterFailedConnect = std::chrono::seconds(1);
    // Each wait for a server message.
    ms message = std::chrono::seconds(8);
    // From the end-of-audio marker to the message that says the recognition has finished.
    ms finish = std::chrono::seconds(8);
    // A failed send is reported this much later, so that the server's own reason can come first.
    ms failedSendGrace = std::chrono::seconds(1);
    // How long a closed socket waits for the server's answer to the close before it is dropped.
    ms closeLinger = std::chrono::seconds(5);
};

// The largest server message the client reads. A message carries the tokens recognised since the
// previous one and the live tail: a few kilobytes even for a long pause-free stretch of speech.
inline constexpr quint64 maxServerMessageSize = 1024 * 1024;

} // namespace quorvel
