#pragma once

#include "ui/controls/SettingsTopic.h"
#include "ui/kit/DelayedCalls.h"

#include <QList>
#include <QWidget>

#include <chrono>
#include <functional>

namespace quorvel {
class DictationController;
}

namespace quorvel::ui {

class ColumnRow;
class IconButton;
class PanelState;

// The left column of the settings: the back button and "Настройки", one row per topic, and at the
// bottom the quit row. The topic list takes the keyboard: the up and down arrows step through the
// topics without wrapping and are always consumed, so they reach nothing else; other keys (Escape)
// go on to the panel.
class TopicColumn : public QWidget {
    Q_OBJECT
public:
    TopicColumn(DictationController &dictation, PanelState &state, DelayedCalls &calls = DelayedCalls::system(),
                QWidget *parent = nullptr);

    // The quit row's action; the application installs it (it ends a running dictation first). Nothing
    // happens while it is not installed.
    std::function<void()> onQuit;

    // A row's action: closes an open mode editor, shows the topic, and gives the list the keyboard.
    void select(SettingsTopic topic);
    // An arrow key: one topic up (-1) or down (+1), nothing past either end.
    void moveSelection(int step);
    // The settings opened: 80 ms later, with no mode being edited and an account signed in, the list
    // takes the keyboard.
    void startFocusWait();

    QWidget *topicList() const { return m_list; }
    const QList<ColumnRow *> &rows() const { return m_rows; }
    ColumnRow *quitRow() const { return m_quit; }
    IconButton *backButton() const { return m_back; }

    static constexpr std::chrono::milliseconds focusDelay{80};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    bool isSignedIn() const;

    DictationController &m_dictation;
    PanelState &m_state;
    DelayedCalls &m_calls;
    QWidget *m_list;
    QList<ColumnRow *> m_rows;
    ColumnRow *m_quit = nullptr;
    IconButton *m_back = nullptr;
};

} // namespace quorvel::ui
