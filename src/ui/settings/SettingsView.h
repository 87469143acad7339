#pragma once

#include "ui/controls/SettingsTopic.h"
#include "ui/kit/DelayedCalls.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace quorvel {
class DictationController;
}

namespace quorvel::ui {

class PanelState;
class TopicColumn;
class TopicHeader;
class Transition;

// The settings face of the panel: the topic column on the left, and on the right the header and the
// page of the current topic, or the mode editor while a custom mode that exists is open. A new page
// cross-fades over the old one in 0.18 s.
//
// The view follows the panel's face, not Qt's show events: each time `PanelState::showingSettings`
// becomes true it prepares (signed out: the account page; the trust read again; the keyboard asked
// for), builds its page and reads the trust every second; when it becomes false the page goes away
// (an empty new mode with it) and the timer stops. Escape is not handled here: it reaches the panel.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(DictationController &dictation, PanelState &state, DelayedCalls &calls = DelayedCalls::system(),
                 QWidget *parent = nullptr);
    ~SettingsView() override;

    // The quit row's action, installed by the application; nothing happens until it is.
    void setOnQuit(std::function<void()> quit);

    // The identity of the page: the topic's raw value, and while a mode is edited ":" and its
    // identifier in upper case.
    QString pageKey() const;
    // Whether the page is the mode editor: the modes topic with an edited mode that exists.
    bool isEditing() const;

    // The page on screen (none while the settings are not shown).
    QWidget *page() const { return m_page; }
    TopicColumn *column() const { return m_column; }
    TopicHeader *header() const { return m_header; }
    const QTimer &trustTimer() const { return m_trustTimer; }

    static constexpr std::chrono::milliseconds trustInterval{1000};

    // The page of a topic; the modes topic's is the list of modes (the editor is chosen before).
    static QWidget *makeTopicPage(SettingsTopic topic, DictationController &dictation, PanelState &state);

private:
    void showingChanged();
    void open();
    void close();
    void prepare();
    void updatePage();
    QWidget *makePage();
    void dropPage();
    void crossFade(const QPixmap &previous);
    QString pageIdentity() const;
    bool isSignedIn() const;

    DictationController &m_dictation;
    PanelState &m_state;
    DelayedCalls &m_calls;
    TopicColumn *m_column;
    TopicHeader *m_header;
    QWidget *m_pageArea;
    QVBoxLayout *m_pageSlot;
    QPointer<QWidget> m_page;
    QString m_identity;
    QLabel *m_fadingPage;
    Transition *m_fade;
    QTimer m_trustTimer;
    bool m_open = false;
    bool m_switching = false;
    bool m_again = false;
};

} // namespace quorvel::ui
