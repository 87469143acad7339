#pragma once

#include "ui/controls/CapsuleMenuButton.h"

#include <QString>

#include <optional>

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class PanelState;

// The process button: a capsule that opens the process menu for the shown record. With a title it shows
// the title (the transcript area's footer), without one the "wand.and.stars" symbol (the version header).
// Disabled while the shown record is being rewritten.
class ProcessMenu : public CapsuleMenuButton {
    Q_OBJECT
public:
    ProcessMenu(const std::optional<QString> &title, DictationController &dictation, PanelState &state,
                QWidget *parent = nullptr);

    static QString helpText();

private:
    void refresh();

    DictationController &m_dictation;
};

} // namespace quorvel::ui
