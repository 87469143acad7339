/*
 * Keeps the panel's interface state and saves the sidebar flag and settings topic through the
 * defaults store, which the constructor reads once. Each setter compares the new value with the
 * old before it emits, so a signal means a real change. The two saved setters write the store even
 * when the value is unchanged. openNewMode and toggleSidebar run the setters in a fixed order and
 * call the installed callbacks last, so the callbacks see the finished state.
 */
#include "ui/controls/PanelState.h"

#include "base/DefaultsStore.h"
#include "core/settings/AppSettings.h"
#include "ui/kit/Motion.h"

#include <QPointer>
#include <QTimer>

namespace quorvel::ui {

PanelState::PanelState(DefaultsStore &defaults, std::function<bool()> isTrusted, PanelStateTiming timing,
                       QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_trustCheck(std::move(isTrusted))
    , m_timing(timing)
{
    // Without a trust check the state starts untrusted, and refreshTrust treats a missing check
    // the same way.
    m_isTrusted = m_trustCheck ? m_trustCheck() : false;
    m_sidebarOpen = m_defaults.flag(sidebarOpenKey).value_or(false);
    // A stored text that matches no raw value falls back to account; with nothing stored, the
    // member's default stays.
    if (const auto stored = m_defaults.text(settingsTopicKey))
        m_settingsTopic = settingsTopicFromRawValue(*stored).value_or(SettingsTopic::account);
}

void PanelState::setSidebarOpen(bool open)
{
    // A zero duration asks views to apply the change at once, unlike toggleSidebar, which passes
    // the frame duration.
    assignSidebarOpen(open, std::chrono::milliseconds::zero());
}

void PanelState::assignSidebarOpen(bool open, std::chrono::milliseconds animation)
{
    const bool changed = open != m_sidebarOpen;
    m_sidebarOpen = open;
    m_defaults.setValue(sidebarOpenKey, open);
    if (changed)
        emit sidebarOpenChanged(animation);
}

void PanelState::setShowingSettings(bool showing)
{
    if (showing == m_showingSettings)
        return;
    m_showingSettings = showing;
    emit showingSettingsChanged();
    if (onSettingsChange)
        onSettingsChange(showing);
}

void PanelState::setSettingsTopic(SettingsTopic topic)
{
    const bool changed = topic != m_settingsTopic;
    m_settingsTopic = topic;
    m_defaults.setValue(settingsTopicKey, rawValue(topic));
    if (changed)
        emit settingsTopicChanged();
}

void PanelState::setEditingModeID(const std::optional<QUuid> &id)
{
    if (id == m_editingModeID)
        return;
    m_editingModeID = id;
    emit editingModeIDChanged();
}

void PanelState::setRecordingHotKey(const std::optional<QString> &id)
{
    if (id == m_recordingHotKey)
        return;
    m_recordingHotKey = id;
    emit recordingHotKeyChanged();
}

void PanelState::refreshTrust()
{
    const bool trusted = m_trustCheck ? m_trustCheck() : false;
    if (trusted == m_isTrusted)
        return;
    m_isTrusted = trusted;
    emit isTrustedChanged();
    if (onTrustChange)
        onTrustChange(trusted);
}

void PanelState::openNewMode(AppSettings &settings)
{
    // The topic and editing id are set before the settings show, so showingSettingsChanged and
    // onSettingsChange already find the settings on the new mode. When addCustomMode gives none,
    // no mode is marked for editing.
    setSettingsTopic(SettingsTopic::modes);
    const auto added = settings.addCustomMode();
    setEditingModeID(added ? std::optional<QUuid>(added->id) : std::nullopt);
    setShowingSettings(true);
    if (requestKeyboard)
        requestKeyboard();
}

void PanelState::toggleSidebar()
{
    assignSidebarOpen(!m_sidebarOpen, motion().frame);
    if (onSidebarChange)
        onSidebarChange(m_sidebarOpen);
}

void PanelState::flashCopied(const CopyTarget &target)
{
    assignCopied(target, motion().highlight);
    // The timer's context is this state, so the lambda never runs after the state is destroyed.
    // The captured target lets the timer clear only its own flash. Flashing the same target again
    // within the time does not extend the flash, because the first timer clears it.
    QTimer::singleShot(m_timing.copiedFlash, this, [this, target] {
        if (m_copied == target)
            assignCopied(std::nullopt, motion().clearFlash);
    });
}

void PanelState::assignCopied(const std::optional<CopyTarget> &target, std::chrono::milliseconds animation)
{
    if (target == m_copied)
        return;
    m_copied = target;
    emit copiedChanged(animation);
}

} // namespace quorvel::ui
