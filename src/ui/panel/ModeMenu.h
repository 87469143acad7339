#pragma once

#include "ui/controls/CapsuleMenuButton.h"

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class MenuButtonLabel;
class PanelState;

// The header's mode button: the mode remembered for the context application (its symbol and title) on
// a capsule that opens the dictation-mode menu, built anew on every click. Label and tooltip follow the
// settings and the context application.
class ModeMenu : public CapsuleMenuButton {
    Q_OBJECT
public:
    ModeMenu(DictationController &dictation, PanelState &state, QWidget *parent = nullptr);

    MenuButtonLabel *modeLabel() const { return m_label; }

    // The tooltip for a context application's name, or without one.
    static QString helpText(const std::optional<QString> &applicationName);

private:
    void refresh();

    DictationController &m_dictation;
    MenuButtonLabel *m_label;
};

} // namespace quorvel::ui
