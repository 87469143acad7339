#pragma once

#include "engine/insertion/Inserter.h"
#include "platform/AccessibilityFocus.h"
#include "platform/ActiveWindow.h"
#include "platform/SyntheticInput.h"

#include <memory>

namespace quorvel {

// The window system's parts of the inserter's environment; the application makes them at start-up.
struct InsertionSeams {
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<SyntheticInput> input;
    std::shared_ptr<ActiveWindow> activeWindow;
    // None: no accessibility layer, every field counts as not secure.
    std::shared_ptr<AccessibilityFocus> focus;
};

// The inserter's environment over those parts.
Inserter::Environment liveEnvironment(InsertionSeams seams);

// Whether the focused element is a password field; writes the trace line of the focused element.
QCoro::Task<bool> focusedFieldIsSecure(std::shared_ptr<AccessibilityFocus> focus);

// Asks for what pasting needs. An X11 session cannot be asked for synthetic input: it is there
// (XTEST, on in every common X server) or it is not (a server started without it, or no X server at
// all, as in a Wayland session without XWayland). So there is nothing to open; the request leaves a
// line in the log that says what is missing.
void requestAccessibilityAccess(const SyntheticInput &input);

} // namespace quorvel
