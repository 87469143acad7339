#pragma once

#include "engine/audio/Microphone.h"
#include "engine/audio/PulseCapture.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

// Opens the microphone with the given identifier (or the one chooseInputDevice picks) and returns
// at once. Capture runs on the sound server's shared connection, whose thread pushes the chunks;
// every failure, an unavailable device included, arrives as the end of `audio`.
Microphone openMicrophone(std::optional<QString> uid, CaptureTimings timings = {});

// Whether the application may use the microphone. Linux has no per-application microphone
// permission (a sandbox portal would decide for the whole sandbox, and a desktop session lets every
// program of the user record), so access is always granted.
QCoro::Task<bool> requestMicrophoneAccess();

} // namespace quorvel
