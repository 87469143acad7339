#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quorvel {

// The element that has the keyboard focus, as the accessibility layer describes it.
struct FocusedElement {
    // The accessibility role's name ("text", "password text"), for the trace.
    QString role;
    bool isPasswordField = false;
};

// Asks the accessibility layer about the focused element. Every question is bounded in time and
// never blocks the caller's thread; any failure gives none.
class AccessibilityFocus {
public:
    virtual ~AccessibilityFocus() = default;
    virtual QCoro::Task<std::optional<FocusedElement>> focusedElement() = 0;
};

} // namespace quorvel
