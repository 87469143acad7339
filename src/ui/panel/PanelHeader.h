#pragma once

#include "base/Clock.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class IconButton;
class ModeMenu;
class PanelState;
class StatusLine;

// The text of the header's key hint: the record key and " — диктовать" while a record is shown and no
// dictation is busy; empty otherwise (no hint).
QString keyHint(const DictationController &dictation, const PanelState &state);

// The 40-px row at the top of the main column: the sidebar button, the status line, the key hint (from
// 600 px of width on), the settings button (disabled while a dictation is busy), and the mode button
// centred over the whole row. Below 400 px the status line leaves its texts out.
//
// The mode button stays centred and never covers its neighbours: the status line gets the room left of
// the button (its text cut with "…"); when even the status's first word, indicator and time would not
// fit beside the whole button, the button's title is cut instead, as far as "…".
class PanelHeader : public QWidget {
    Q_OBJECT
public:
    PanelHeader(DictationController &dictation, PanelState &state, const Clock &clock = Clock::system(),
                QWidget *parent = nullptr);

    IconButton *sidebarButton() const { return m_sidebar; }
    IconButton *settingsButton() const { return m_settings; }
    StatusLine *statusLine() const { return m_status; }
    QLabel *hintLabel() const { return m_hint; }
    ModeMenu *modeMenu() const { return m_mode; }

    QSize sizeHint() const override;

    static constexpr int height = 40;
    static constexpr int compactBelow = 400;
    static constexpr int hintFrom = 600;
    static constexpr int leadingInset = 12;
    static constexpr int trailingInset = 10;
    // The least room between the mode button and the texts beside it.
    static constexpr int gap = 8;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeModeMenu();
    bool event(QEvent *event) override;

    DictationController &m_dictation;
    PanelState &m_state;
    IconButton *m_sidebar;
    StatusLine *m_status;
    QLabel *m_hint;
    IconButton *m_settings;
    ModeMenu *m_mode;
};

} // namespace quorvel::ui
