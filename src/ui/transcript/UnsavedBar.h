#pragma once

#include "ui/transcript/BarParts.h"

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class PillButton;
class BorderlessButton;

// Asks what to do with an unsaved edit while an action waits behind it: "Отмена" drops the action and
// keeps the edit (as Escape does), "Не сохранять" drops the edit and runs the action, "Сохранить"
// (Return, unless a text field takes Return itself) saves the edit as a version, copies it and runs
// the action.
class UnsavedBar : public SeparatedStrip {
    Q_OBJECT
public:
    explicit UnsavedBar(DictationController &dictation, QWidget *parent = nullptr);

    BorderlessButton *cancelButton() const { return m_cancel; }
    PillButton *discardButton() const { return m_discard; }
    PillButton *saveButton() const { return m_save; }

    QSize sizeHint() const override;

    static constexpr int barHeight = 44;

private:
    BorderlessButton *m_cancel;
    PillButton *m_discard;
    PillButton *m_save;
};

} // namespace quorvel::ui
