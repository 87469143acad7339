#pragma once

#include <QtGlobal>

#include <chrono>

namespace quorvel {

// Every duration and limit of the diagnostics reporter; tests shorten them.
struct DiagnosticsConstants {
    // The main thread counts as hung once it has not turned its event loop for this long.
    std::chrono::milliseconds hangThreshold{2000};
    // How often the main thread proves it is alive, and how often the watchdog looks. Once a second:
    // the beat is the only wake-up of an idle application, which must stay at one a second or less;
    // a beat that late is still well inside the threshold.
    std::chrono::milliseconds heartbeatInterval{1000};
    std::chrono::milliseconds watchdogInterval{1000};
    // While a hang lasts, its record on disk is brought up to date this often, so a process that is
    // killed in the middle still leaves a duration behind.
    std::chrono::milliseconds hangRecordUpdateInterval{1000};
    // Time-out of one upload without data.
    std::chrono::milliseconds uploadTimeout{30000};
    // A spool record larger than this is not ours and is thrown away unread.
    qint64 maxRecordBytes = 256 * 1024;
};

} // namespace quorvel
