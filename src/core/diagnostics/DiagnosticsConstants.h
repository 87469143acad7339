#pragma once

#include <QtGlobal>

#include <chrono>

namespace quorvel {

// Every duration and limit of the diagnostics reporter; tests shorten them.
struct DiagnosticsConstants {
    // The main thread counts as hung once it has not turned its event loop for this long.
    std::chrono::milliseconds hangThreshold{2000};
    // Where the main loop's waits cannot be watched, how often a main-thread timer beats instead (each
    // beat is a wake-up of an idle application).
    std::chrono::milliseconds heartbeatInterval{1000};
    // While a hang lasts, its record on disk is brought up to date this often, so a process that is
    // killed in the middle still leaves a duration behind.
    std::chrono::milliseconds hangRecordUpdateInterval{1000};
    // Time-out of one upload without data.
    std::chrono::milliseconds uploadTimeout{30000};
    // A spool record larger than this is not ours and is thrown away unread.
    qint64 maxRecordBytes = 256 * 1024;
};

} // namespace quorvel
