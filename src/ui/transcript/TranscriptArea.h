#pragma once

#include <QWidget>

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class PanelState;

// The panel's main body under the header: the failure and history banners, then either the split view
// of a rewritten record or the live caption with its footer, and at the bottom the unsaved-edit bar
// while an action waits behind an unsaved edit. It keeps no state of its own: everything it shows
// follows the dictation controller, its history and settings, and the panel state, which outlive it.
class TranscriptArea : public QWidget {
    Q_OBJECT
public:
    TranscriptArea(DictationController &dictation, PanelState &state, QWidget *parent = nullptr);
    ~TranscriptArea() override;

private:
    DictationController &m_dictation;
    PanelState &m_state;
};

} // namespace quorvel::ui
