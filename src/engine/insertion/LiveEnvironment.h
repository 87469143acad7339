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

} // namespace quorvel
