#pragma once

#include <QWidget>

class QLabel;

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class CopyButton;
class DigitsLabel;
class PanelState;
class PillButton;
class ProcessMenu;

// The 44-px row under the live caption. While a dictation is busy it shows the key hint; with a record
// and nothing busy the record's meta line (time, duration, words), the process button, "Сохранить"
// (Ctrl+S) while an edit is unsaved and no action waits, and the copy button; otherwise it stays empty
// at its full height.
class TranscriptFooter : public QWidget {
    Q_OBJECT
public:
    TranscriptFooter(DictationController &dictation, PanelState &state, QWidget *parent = nullptr);

    void refresh();

    QLabel *hint() const { return m_hint; }
    DigitsLabel *meta() const { return m_meta; }
    ProcessMenu *processButton() const { return m_process; }
    PillButton *saveButton() const { return m_save; }
    CopyButton *copyButton() const { return m_copy; }

    static constexpr int footerHeight = 44;

private:
    void save();
    void copy();

    DictationController &m_dictation;
    PanelState &m_state;
    QLabel *m_hint;
    DigitsLabel *m_meta;
    ProcessMenu *m_process;
    PillButton *m_save;
    CopyButton *m_copy;
};

} // namespace quorvel::ui
