#pragma once

#include "ui/kit/DelayedCalls.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>

class QLabel;
class QLineEdit;
class QAbstractButton;
class QVBoxLayout;

namespace quorvel {
class DictationController;
}

namespace quorvel::ui {

class InstructionCounter;
class InstructionField;
class ModeKey;
class PanelState;
class PillButton;
class SettingsNote;
class SettingsSection;
class Transition;

// The settings page of one custom mode: its name and instruction, stored at every change (the name cut
// to 24 characters, the instruction to 1000 Unicode scalars), a check of the instruction on the latest
// dictation, the digit key that picks the mode, and its deletion after a confirmation.
//
// The settings view makes one editor per mode and drops it when the page changes. A mode that is still
// empty (no name, a blank instruction) when its editor goes away is deleted, so a new mode the user
// left untouched takes no slot and no digit key.
class ModeEditor : public QWidget {
    Q_OBJECT
public:
    // The state of the check on the latest dictation.
    struct Check {
        enum class Kind { done, failed, idle, running };
        Kind kind = Kind::idle;
        // The rewrite for done, the error's message for failed.
        QString text;

        static Check done(QString result) { return {Kind::done, std::move(result)}; }
        static Check failed(QString message) { return {Kind::failed, std::move(message)}; }
        static Check idle() { return {}; }
        static Check running() { return {Kind::running, {}}; }
        friend bool operator==(const Check &, const Check &) = default;
    };

    // Loads the mode at once; a mode that is not there leaves the fields empty. `calls` times the
    // keyboard's move into a field.
    ModeEditor(DictationController &dictation, PanelState &state, QUuid modeID,
               DelayedCalls &calls = DelayedCalls::system(), QWidget *parent = nullptr);
    // Going away discards the mode when it is still empty.
    ~ModeEditor() override;

    QUuid modeID() const { return m_modeID; }
    QString name() const { return m_name; }
    QString instruction() const { return m_instruction; }
    const Check &check() const { return m_check; }
    bool isNew() const { return m_isNew; }
    bool isConfirmingDelete() const { return m_confirmingDelete; }
    // Both fields empty, untrimmed: the page then has no delete block.
    bool isBlank() const { return m_name.isEmpty() && m_instruction.isEmpty(); }

    // Edits as the user makes them in the fields; each is stored with the cuts.
    void editName(const QString &name);
    void editInstruction(const QString &instruction);

    // The page leaves the screen: the mode is discarded when it is still empty, and a check that
    // answers later changes nothing. Once; the destructor calls it too.
    void leave();

    void runCheck();
    void askDelete();
    void cancelDelete();
    void deleteMode();

    // The parts, for tests and screenshots.
    QLineEdit *nameField() const { return m_nameField; }
    InstructionField *instructionField() const { return m_instructionField; }
    InstructionCounter *counter() const { return m_counter; }
    ModeKey *modeKey() const { return m_modeKey; }
    PillButton *checkButton() const { return m_checkButton; }
    // The note under the check button; hidden when there is none.
    SettingsNote *checkNote() const { return m_checkNote; }
    // The result view of the check (a CheckResult, CheckSkeleton or error SettingsNote), or none.
    QWidget *checkView() const { return m_checkView; }
    SettingsSection *checkSection() const { return m_checkSection; }
    SettingsSection *deleteSection() const { return m_deleteSection; }
    QAbstractButton *deleteButton() const { return m_deleteButton; }
    QWidget *confirmation() const { return m_confirmation; }
    QLabel *question() const { return m_question; }

    static constexpr std::chrono::milliseconds focusDelay{80};

private:
    static QCoro::Task<void> checkLatestDictation(QPointer<ModeEditor> self, QString instruction);

    void load();
    void save();
    void build(DelayedCalls &calls);
    QWidget *buildNameBlock();
    QWidget *buildInstructionBlock(DelayedCalls &calls);
    QWidget *buildModeKeyHint();
    QWidget *buildCheckBlock();
    QWidget *buildDeleteBlock();

    void setCheck(const Check &check);
    void refresh();
    void refreshModeKey();
    void refreshCheck();
    void showCheckView();
    void discardIfEmpty();
    std::optional<QString> latestText() const;

    DictationController &m_dictation;
    PanelState &m_state;
    const QUuid m_modeID;

    QString m_name;
    QString m_instruction;
    Check m_check;
    bool m_confirmingDelete = false;
    bool m_isNew = false;
    bool m_left = false;
    // The check button had the keyboard when the running check disabled it.
    bool m_keyboardWaitsForCheck = false;

    QLineEdit *m_nameField = nullptr;
    InstructionField *m_instructionField = nullptr;
    InstructionCounter *m_counter = nullptr;
    ModeKey *m_modeKey = nullptr;
    QWidget *m_modeKeyHint = nullptr;
    PillButton *m_checkButton = nullptr;
    SettingsNote *m_checkNote = nullptr;
    QVBoxLayout *m_checkViewSlot = nullptr;
    QWidget *m_checkView = nullptr;
    SettingsSection *m_checkSection = nullptr;
    SettingsSection *m_deleteSection = nullptr;
    QAbstractButton *m_deleteButton = nullptr;
    QWidget *m_confirmation = nullptr;
    QLabel *m_question = nullptr;
    Transition *m_confirmationFade = nullptr;
};

} // namespace quorvel::ui
