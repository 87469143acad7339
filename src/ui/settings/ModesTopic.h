#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {
class DictationController;
}

namespace quorvel::ui {

class CustomModeRow;
class ModeKey;
class PanelState;
class PillButton;
class SettingsNote;

// The modes page: the four built-in modes with their digit keys, then the user's own modes (at most
// five) with theirs, by position in the list. From here the user makes a mode, opens one in the mode
// editor, and reorders them by drag and drop, by the rows' context menu or by accessibility actions;
// the order is the order of their digit keys.
class ModesTopic : public QWidget {
    Q_OBJECT
public:
    ModesTopic(DictationController &dictation, PanelState &state, QWidget *parent = nullptr);

    // The mode whose row is being dragged, or none.
    std::optional<QUuid> dragging() const { return m_dragging; }
    void setDragging(const std::optional<QUuid> &id);

    // "Новый режим": a new empty mode, opened in the editor (none when five exist).
    void addMode();
    void openMode(const QUuid &id);
    // Moves the custom mode at `index` one place up (-1) or down (+1); past either end nothing happens.
    void moveMode(qsizetype index, int delta);

    // The parts, for tests and screenshots.
    const QList<ModeKey *> &builtInKeys() const { return m_builtInKeys; }
    const QList<CustomModeRow *> &rows() const { return m_rows; }
    PillButton *newModeButton() const { return m_newMode; }
    SettingsNote *limitNote() const { return m_limitNote; }
    SettingsNote *introNote() const { return m_introNote; }
    SettingsNote *orderNote() const { return m_orderNote; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBuiltInSection();
    QWidget *buildCustomSection();
    void refresh();
    void refillRows();
    void placeRows();

    DictationController &m_dictation;
    PanelState &m_state;
    std::optional<QUuid> m_dragging;

    QList<ModeKey *> m_builtInKeys;
    QList<CustomModeRow *> m_rows;
    QVBoxLayout *m_rowColumn = nullptr;
    QWidget *m_rowList = nullptr;
    // Holds the list's place in the section; the list itself stands wider by the rows' padding.
    QWidget *m_rowPlace = nullptr;
    PillButton *m_newMode = nullptr;
    SettingsNote *m_limitNote = nullptr;
    SettingsNote *m_introNote = nullptr;
    SettingsNote *m_orderNote = nullptr;
};

} // namespace quorvel::ui
