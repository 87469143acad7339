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
// The view opens when the settings are asked for (`PanelState::showingSettings`) and it is actually on
// screen: not while a dictation keeps the dictation face up, nor while the panel is hidden. Opening
// prepares (signed out: the account page; the trust read again; the keyboard asked for) and builds the
// page; the trust is read every second only while the view is on screen. When the settings are no
// longer asked for the page goes away (an empty new mode with it, also one whose editor never came on
// screen) and the timer stops. Escape is not handled here: it reaches the panel.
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

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();
    void discardUnseenMode();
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
    // The settings are asked for, as last seen.
    bool m_asked = false;
    // Shown by Qt: the face is up and the panel on screen.
    bool m_onScreen = false;
    // Prepared, with a page, since the settings were last asked for.
    bool m_open = false;
    bool m_switching = false;
    bool m_again = false;
};

} // namespace quorvel::ui
