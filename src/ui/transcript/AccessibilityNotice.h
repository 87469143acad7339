#pragma once

#include "ui/transcript/BarParts.h"

#include <functional>

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class PillButton;
class BorderlessButton;

// Shown after a quick dictation could only copy its text because pasting is not possible: what to
// allow, that the text is on the clipboard, "Разрешить…" (asks for what pasting needs) and "Не сейчас"
// (hides the notice). It stays until the controller's flag is cleared.
class AccessibilityNotice : public SeparatedStrip {
    Q_OBJECT
public:
    // `request` asks the system for what pasting needs; the application's own request by default.
    explicit AccessibilityNotice(DictationController &dictation, std::function<void()> request = {},
                                 QWidget *parent = nullptr);

    static QString message();

    PillButton *allowButton() const { return m_allow; }
    BorderlessButton *laterButton() const { return m_later; }

private:
    PillButton *m_allow;
    BorderlessButton *m_later;
};

} // namespace quorvel::ui
