#pragma once

#include "engine/audio/CaptureSession.h"
#include "engine/audio/Microphone.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

// Opens the microphone with the given identifier (or the one chooseInputDevice picks) and returns
// at once. Capture runs on a thread of its own, named "Quorvel.audio", that ends with it; every
// failure, an unavailable device included, arrives as the end of `audio`.
Microphone openMicrophone(std::optional<QString> uid, CaptureTimings timings = {});

// Whether the application may use the microphone. Linux has no per-application microphone
// permission (a sandbox portal would decide for the whole sandbox, and a desktop session lets every
// program of the user record), so access is always granted.
QCoro::Task<bool> requestMicrophoneAccess();

} // namespace quorvel
