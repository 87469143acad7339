#pragma once

#include "BuildConfig.h"
#include "base/DefaultsStore.h"
#include "core/hotkeys/HotKey.h"
#include "core/modes/CustomMode.h"
#include "core/modes/ModeChoice.h"
#include "core/settings/DefaultsKey.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <set>

namespace quorvel {

// The settings the dictation engine and the interface share, over the defaults store. Every assignment
// writes its key at once (also when the value did not change), so nothing needs saving at quit. Each
// field has its own change signal, emitted when the value changed.
class AppSettings : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype maximumCustomModes = 5;
    // In user-visible characters (grapheme clusters).
    static constexpr qsizetype customModeNameLimit = 24;
    // In Unicode scalars.
    static constexpr qsizetype customModeInstructionLimit = 1000;

    // Reads the stored settings; a missing or unreadable value gives its default and stays stored as it
    // is until the field is next written. Writes nothing but the microphone back. `developmentBuild`
    // chooses the default hot keys.
    explicit AppSettings(DefaultsStore &defaults, bool developmentBuild = build::isDevelopmentBuild,
                         QObject *parent = nullptr);

    DefaultsStore &defaults() const { return m_defaults; }

    HotKey recordHotKey() const { return m_recordHotKey; }
    void setRecordHotKey(const HotKey &key);
    HotKey quickHotKey() const { return m_quickHotKey; }
    void setQuickHotKey(const HotKey &key);
    // The mouse button that triggers a dictation; none: no mouse trigger.
    std::optional<int> mouseButton() const { return m_mouseButton; }
    void setMouseButton(std::optional<int> button);
    HotKey panelHotKey() const { return m_panelHotKey; }
    void setPanelHotKey(const HotKey &key);
    // The global processing mode.
    ModeChoice mode() const { return m_mode; }
    void setMode(const ModeChoice &mode);
    // Application identifier (the class part of the window's WM_CLASS) -> string form of a ModeChoice,
    // kept unparsed until used.
    TextDictionary modeByApp() const { return m_modeByApp; }
    void setModeByApp(const TextDictionary &modes);
    // In the user's order. Assigning applies no limit; only addCustomMode and updateCustomMode do.
    QList<CustomMode> customModes() const { return m_customModes; }
    void setCustomModes(const QList<CustomMode> &modes);
    // None: the default microphone.
    std::optional<QString> microphoneUID() const { return m_microphoneUID; }
    void setMicrophoneUID(const std::optional<QString> &uid);

    // The mode for a dictation started while this application was in front: its own readable entry,
    // else the global mode; a custom mode that no longer exists gives asIs.
    ModeChoice modeForApp(const std::optional<QString> &appID) const;
    // Makes the choice the global mode and, with an application, that application's mode too.
    void setModeForApp(const ModeChoice &choice, const std::optional<QString> &appID);

    // A new mode with an empty name and instruction at the end; none when five or more exist.
    std::optional<CustomMode> addCustomMode();
    // Replaces the mode with the same identifier, its name cut to 24 characters and its instruction to
    // 1000 Unicode scalars. Nothing happens for an unknown identifier.
    void updateCustomMode(const CustomMode &mode);
    // The usual list move: the modes at `offsets` are taken out in their order and inserted before the
    // mode that was at `destination` (the end for the list's length). Offsets outside the list are ignored.
    void moveCustomModes(const std::set<qsizetype> &offsets, qsizetype destination);
    // Removes the mode, then turns every reference to it (per-application entries, the global mode) into asIs.
    void deleteCustomMode(const QUuid &modeID);

signals:
    void recordHotKeyChanged();
    void quickHotKeyChanged();
    void mouseButtonChanged();
    void panelHotKeyChanged();
    void modeChanged();
    void modeByAppChanged();
    void customModesChanged();
    void microphoneUIDChanged();

private:
    HotKey readHotKey(DefaultsKey key, const HotKey &fallback) const;
    void assignHotKey(HotKey &field, DefaultsKey key, const HotKey &value, void (AppSettings::*changed)());
    void writeCustomModes();

    DefaultsStore &m_defaults;
    HotKey m_recordHotKey;
    HotKey m_quickHotKey;
    std::optional<int> m_mouseButton;
    HotKey m_panelHotKey;
    ModeChoice m_mode = ModeChoice::defaultMode();
    TextDictionary m_modeByApp;
    QList<CustomMode> m_customModes;
    std::optional<QString> m_microphoneUID;
};

} // namespace quorvel
