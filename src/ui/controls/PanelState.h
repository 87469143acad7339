#pragma once

#include "core/api/Remedy.h"
#include "engine/session/DictationTypes.h"
#include "ui/controls/SettingsTopic.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {
class AppSettings;
class DefaultsStore;
} // namespace quorvel

namespace quorvel::ui {

// How long a copied flash stays; tests shorten it.
struct PanelStateTiming {
    std::chrono::milliseconds copiedFlash{1600};
};

// The observable state of the panel's interface: sidebar, settings and their topic, the mode being
// edited, the recording shortcut field, the copied flash and the trust flag, plus the callbacks through
// which the views reach the window and the application. One per process, shared by reference.
//
// Each field has a change signal that fires only on a real change. The sidebar and the copied flash
// carry the duration of the animation the change is meant to run with, so views can animate it.
class PanelState : public QObject {
    Q_OBJECT

public:
    static inline const QString sidebarOpenKey = QStringLiteral("sidebarOpen");
    static inline const QString settingsTopicKey = QStringLiteral("settingsTopic");

    // Reads "sidebarOpen" and "settingsTopic" from `defaults` and the trust from `isTrusted`; writes
    // nothing and calls nothing. `defaults` outlives the state.
    PanelState(DefaultsStore &defaults, std::function<bool()> isTrusted, PanelStateTiming timing = {},
               QObject *parent = nullptr);

    bool sidebarOpen() const { return m_sidebarOpen; }
    // Stored under "sidebarOpen" on every write, also of the same value.
    void setSidebarOpen(bool open);

    std::optional<CopyTarget> copied() const { return m_copied; }

    bool showingSettings() const { return m_showingSettings; }
    // A real change calls `onSettingsChange` with the new value.
    void setShowingSettings(bool showing);

    SettingsTopic settingsTopic() const { return m_settingsTopic; }
    // Stored under "settingsTopic" on every write, also of the same value.
    void setSettingsTopic(SettingsTopic topic);

    std::optional<QUuid> editingModeID() const { return m_editingModeID; }
    void setEditingModeID(const std::optional<QUuid> &id);

    // The identifier of the one shortcut field that records ("record", "quick", "panel").
    std::optional<QString> recordingHotKey() const { return m_recordingHotKey; }
    void setRecordingHotKey(const std::optional<QString> &id);

    bool isTrusted() const { return m_isTrusted; }

    // Installed by the panel controller.
    std::function<void(bool)> onSidebarChange;
    std::function<void(bool)> onSettingsChange;
    std::function<void(double)> onNeedsHeight;
    std::function<void()> requestKeyboard;
    // Installed by the application.
    std::function<void(Remedy)> performRemedy;
    std::function<void()> checkForUpdates;
    std::function<void(bool)> onTrustChange;

    // Reads the trust again; a change is stored and then told to `onTrustChange`.
    void refreshTrust();
    // Opens the settings on a new custom mode (none when five exist) and asks for the keyboard.
    void openNewMode(AppSettings &settings);
    // Flips the sidebar (animated), then tells `onSidebarChange`.
    void toggleSidebar();
    // Shows `target` as copied for the flash's time; a newer flash of another target keeps its own time.
    void flashCopied(const CopyTarget &target);

signals:
    void sidebarOpenChanged(std::chrono::milliseconds animation);
    void copiedChanged(std::chrono::milliseconds animation);
    void showingSettingsChanged();
    void settingsTopicChanged();
    void editingModeIDChanged();
    void recordingHotKeyChanged();
    void isTrustedChanged();

private:
    void assignSidebarOpen(bool open, std::chrono::milliseconds animation);
    void assignCopied(const std::optional<CopyTarget> &target, std::chrono::milliseconds animation);

    DefaultsStore &m_defaults;
    std::function<bool()> m_trustCheck;
    PanelStateTiming m_timing;

    bool m_sidebarOpen = false;
    std::optional<CopyTarget> m_copied;
    bool m_showingSettings = false;
    SettingsTopic m_settingsTopic = SettingsTopic::account;
    std::optional<QUuid> m_editingModeID;
    std::optional<QString> m_recordingHotKey;
    bool m_isTrusted = false;
};

} // namespace quorvel::ui
