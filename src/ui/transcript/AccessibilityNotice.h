#pragma once

#include "ui/transcript/BarParts.h"

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class BorderlessButton;

// Shown after a quick dictation could only copy its text because pasting is not possible: what pasting
// needs (an X11 session with the XTEST extension), that the text is on the clipboard, and "Не сейчас"
// (hides the notice). X11 has no permission to grant and the session cannot gain the extension later, so
// no button asks for it: one would do nothing. It stays until the controller's flag is cleared.
class AccessibilityNotice : public SeparatedStrip {
    Q_OBJECT
public:
    explicit AccessibilityNotice(DictationController &dictation, QWidget *parent = nullptr);

    static QString message();

    BorderlessButton *laterButton() const { return m_later; }

private:
    BorderlessButton *m_later;
};

} // namespace quorvel::ui
