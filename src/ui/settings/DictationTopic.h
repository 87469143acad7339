#pragma once

#include "ui/settings/TopicScroll.h"

namespace quorvel {
class AppSettings;
class HotKeyCenter;
} // namespace quorvel

namespace quorvel::ui {

class DelayedCalls;
class HotKeyRecorder;
class PanelState;
class SettingsMenuButton;
class SettingsNote;

// The settings page of the dictation keys: the three shortcut fields (panel dictation "record", quick
// dictation "quick", show / hide panel "panel") under the rules of HotKeyRules.h, the fixed cancel key,
// the mouse button that acts as the dictation key, and whether text can be inserted into other programs.
// Every choice is written straight into the settings; the page keeps no state of its own.
class DictationTopic : public TopicScroll {
    Q_OBJECT
public:
    // With the shared hot-key center and real timers.
    DictationTopic(AppSettings &settings, PanelState &state, QWidget *parent = nullptr);
    DictationTopic(AppSettings &settings, PanelState &state, HotKeyCenter &center, DelayedCalls &delays,
                   QWidget *parent = nullptr);

    HotKeyRecorder *recordField() const { return m_record; }
    HotKeyRecorder *quickField() const { return m_quick; }
    HotKeyRecorder *panelField() const { return m_panel; }
    // Shown while the record and the quick key are the same combination.
    SettingsNote *sharedKeyNote() const { return m_sharedKeyNote; }
    SettingsMenuButton *mouseButtonMenu() const { return m_mouseMenu; }
    // "Разрешено" while trusted, else "Недоступно" and the note.
    QWidget *trustedLabel() const { return m_trusted; }
    QWidget *unavailableLabel() const { return m_unavailable; }
    SettingsNote *permissionNote() const { return m_permissionNote; }

    // The note shown while text cannot be inserted.
    static QString permissionNoteText();

private:
    void showSharedKeyNote();
    void showMouseButton();
    void showTrust();

    AppSettings &m_settings;
    PanelState &m_state;
    HotKeyRecorder *m_record = nullptr;
    HotKeyRecorder *m_quick = nullptr;
    HotKeyRecorder *m_panel = nullptr;
    SettingsNote *m_sharedKeyNote = nullptr;
    SettingsMenuButton *m_mouseMenu = nullptr;
    QWidget *m_trusted = nullptr;
    QWidget *m_unavailable = nullptr;
    SettingsNote *m_permissionNote = nullptr;
};

} // namespace quorvel::ui
