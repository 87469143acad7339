/*
 * Holds the application's settings in memory and mirrors each one into the defaults store under
 * its DefaultsKey name. The constructor reads every key once and falls back to a default for a
 * missing or unreadable value. Each setter compares with the held value, stores the new one,
 * writes it at once and emits its change signal only when the value differed. The custom-mode
 * helpers build a changed copy of the list and pass it through setCustomModes, so every edit takes
 * that same write-and-signal path.
 */
#include "core/settings/AppSettings.h"

#include "base/JsonFormat.h"
#include "core/settings/TextLimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <limits>

namespace quorvel {

namespace {

// One unreadable element drops the whole list, so a half-understood list is never written back.
QList<CustomMode> readCustomModes(const std::optional<QByteArray> &data)
{
    if (!data)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = json::parseDocument(*data, &error);
    // Invalid JSON, or a top-level value other than an array, gives an empty list just like a
    // missing key.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<CustomMode> modes;
    for (const QJsonValue &element : document.array()) {
        std::optional<CustomMode> mode = CustomMode::fromJson(element);
        if (!mode)
            return {};
        modes.append(std::move(*mode));
    }
    return modes;
}

// A stored integer outside int's range, such as 2147483648, reads as no mouse button instead of
// being truncated.
std::optional<int> readMouseButton(const std::optional<qint64> &stored)
{
    if (!stored || *stored < std::numeric_limits<int>::min() || *stored > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*stored);
}

} // namespace

AppSettings::AppSettings(DefaultsStore &defaults, bool developmentBuild, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    // The record and quick hot keys share one default; each keeps it when its stored data is
    // missing or not a readable HotKey.
    m_recordHotKey = readHotKey(DefaultsKey::recordHotKey, HotKey::defaultDictation(developmentBuild));
    m_quickHotKey = readHotKey(DefaultsKey::quickHotKey, HotKey::defaultDictation(developmentBuild));
    m_panelHotKey = readHotKey(DefaultsKey::panelHotKey, HotKey::defaultPanel(developmentBuild));
    m_mouseButton = readMouseButton(m_defaults.integer(rawValue(DefaultsKey::mouseButton)));
    // An unknown mode identifier leaves m_mode at its in-class default, ModeChoice::defaultMode().
    if (const auto stored = m_defaults.text(rawValue(DefaultsKey::processingMode))) {
        if (const auto choice = ModeChoice::fromId(*stored))
            m_mode = *choice;
    }
    m_modeByApp = m_defaults.textDictionary(rawValue(DefaultsKey::modeByApp)).value_or(TextDictionary());
    m_customModes = readCustomModes(m_defaults.data(rawValue(DefaultsKey::customModes)));
    // The one value written back at once: an absent microphone removes a key of the wrong kind.
    setMicrophoneUID(m_defaults.text(rawValue(DefaultsKey::microphoneUID)));
}

HotKey AppSettings::readHotKey(DefaultsKey key, const HotKey &fallback) const
{
    if (const auto data = m_defaults.data(rawValue(key))) {
        if (const auto hotKey = HotKey::fromJsonData(*data))
            return *hotKey;
    }
    return fallback;
}

void AppSettings::assignHotKey(HotKey &field, DefaultsKey key, const HotKey &value, void (AppSettings::*changed)())
{
    const bool differs = field != value;
    field = value;
    // Written even when unchanged, which also replaces stored data that readHotKey could not
    // parse.
    m_defaults.setValue(rawValue(key), value.toJsonData());
    // The signal is reached through a pointer to member, so the three hot-key setters share this
    // body.
    if (differs)
        emit(this->*changed)();
}

void AppSettings::setRecordHotKey(const HotKey &key)
{
    assignHotKey(m_recordHotKey, DefaultsKey::recordHotKey, key, &AppSettings::recordHotKeyChanged);
}

void AppSettings::setQuickHotKey(const HotKey &key)
{
    assignHotKey(m_quickHotKey, DefaultsKey::quickHotKey, key, &AppSettings::quickHotKeyChanged);
}

void AppSettings::setPanelHotKey(const HotKey &key)
{
    assignHotKey(m_panelHotKey, DefaultsKey::panelHotKey, key, &AppSettings::panelHotKeyChanged);
}

void AppSettings::setMouseButton(std::optional<int> button)
{
    const bool changed = m_mouseButton != button;
    m_mouseButton = button;
    // None removes the key instead of writing a placeholder, and the constructor reads that
    // absence as no mouse trigger.
    if (button)
        m_defaults.setValue(rawValue(DefaultsKey::mouseButton), qint64(*button));
    else
        m_defaults.remove(rawValue(DefaultsKey::mouseButton));
    if (changed)
        emit mouseButtonChanged();
}

void AppSettings::setMode(const ModeChoice &mode)
{
    const bool changed = m_mode != mode;
    m_mode = mode;
    m_defaults.setValue(rawValue(DefaultsKey::processingMode), mode.id());
    if (changed)
        emit modeChanged();
}

void AppSettings::setModeByApp(const TextDictionary &modes)
{
    const bool changed = m_modeByApp != modes;
    m_modeByApp = modes;
    m_defaults.setValue(rawValue(DefaultsKey::modeByApp), modes);
    if (changed)
        emit modeByAppChanged();
}

void AppSettings::setCustomModes(const QList<CustomMode> &modes)
{
    const bool changed = m_customModes != modes;
    m_customModes = modes;
    // Writes the whole list even when unchanged, replacing a stored list that readCustomModes had
    // rejected.
    writeCustomModes();
    if (changed)
        emit customModesChanged();
}

void AppSettings::writeCustomModes()
{
    QJsonArray array;
    for (const CustomMode &mode : std::as_const(m_customModes))
        array.append(mode.toJson());
    m_defaults.setValue(rawValue(DefaultsKey::customModes), json::compact(array));
}

void AppSettings::setMicrophoneUID(const std::optional<QString> &uid)
{
    const bool changed = m_microphoneUID != uid;
    m_microphoneUID = uid;
    if (uid)
        m_defaults.setValue(rawValue(DefaultsKey::microphoneUID), *uid);
    else
        m_defaults.remove(rawValue(DefaultsKey::microphoneUID));
    if (changed)
        emit microphoneUIDChanged();
}

ModeChoice AppSettings::modeForApp(const std::optional<QString> &appID) const
{
    // An application's entry wins only if it parses; an entry with unreadable text leaves the
    // global mode in place.
    ModeChoice choice = m_mode;
    if (appID) {
        const auto entry = m_modeByApp.constFind(*appID);
        if (entry != m_modeByApp.constEnd()) {
            if (const auto parsed = ModeChoice::fromId(*entry))
                choice = *parsed;
        }
    }
    // Checked after the lookup, so a dangling custom reference from either source gives
    // ModeChoice::defaultMode().
    if (const auto customID = choice.customID()) {
        const bool exists = std::any_of(m_customModes.cbegin(), m_customModes.cend(),
                                        [&](const CustomMode &mode) { return mode.id == *customID; });
        if (!exists)
            return ModeChoice::defaultMode();
    }
    return choice;
}

void AppSettings::setModeForApp(const ModeChoice &choice, const std::optional<QString> &appID)
{
    // Global mode first, so modeChanged is emitted before modeByAppChanged; insert overwrites any
    // earlier entry for the application.
    setMode(choice);
    if (appID) {
        TextDictionary modes = m_modeByApp;
        modes.insert(*appID, choice.id());
        setModeByApp(modes);
    }
}

std::optional<CustomMode> AppSettings::addCustomMode()
{
    // With five modes already stored, the list stays as it is and nothing is written.
    if (m_customModes.size() >= maximumCustomModes)
        return std::nullopt;
    const CustomMode mode{QUuid::createUuid(), QString(), QString()};
    QList<CustomMode> modes = m_customModes;
    modes.append(mode);
    setCustomModes(modes);
    return mode;
}

void AppSettings::updateCustomMode(const CustomMode &mode)
{
    const auto found = std::find_if(m_customModes.cbegin(), m_customModes.cend(),
                                    [&](const CustomMode &stored) { return stored.id == mode.id; });
    if (found == m_customModes.cend())
        return;
    // A name of 30 emoji keeps its first 24 grapheme clusters.
    CustomMode limited = mode;
    limited.name = firstGraphemeClusters(mode.name, customModeNameLimit);
    limited.instruction = firstUnicodeScalars(mode.instruction, customModeInstructionLimit);
    QList<CustomMode> modes = m_customModes;
    modes[found - m_customModes.cbegin()] = limited;
    setCustomModes(modes);
}

void AppSettings::moveCustomModes(const std::set<qsizetype> &offsets, qsizetype destination)
{
    const qsizetype count = m_customModes.size();
    // A destination below zero or past the end is clamped, so -3 becomes 0 and 99 becomes the
    // list's length.
    destination = std::clamp<qsizetype>(destination, 0, count);
    QList<CustomMode> moved;
    QList<CustomMode> remaining;
    // Removing the moved modes that sat before the destination shifts the insertion point left by
    // that many.
    qsizetype movedBeforeDestination = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (offsets.count(i) == 0) {
            remaining.append(m_customModes[i]);
            continue;
        }
        moved.append(m_customModes[i]);
        if (i < destination)
            ++movedBeforeDestination;
    }
    // Example: [A,B,C,D], offsets {0,2}, destination 3: moved is [A,C], remaining is [B,D], two
    // sat before 3, so insertAt is 1 and the result is [B,A,C,D].
    const qsizetype insertAt = destination - movedBeforeDestination;
    for (qsizetype i = 0; i < moved.size(); ++i)
        remaining.insert(insertAt + i, moved[i]);
    setCustomModes(remaining);
}

void AppSettings::deleteCustomMode(const QUuid &modeID)
{
    const ModeChoice deleted = ModeChoice::custom(modeID);
    const QString deletedID = deleted.id();

    QList<CustomMode> modes = m_customModes;
    modes.removeIf([&](const CustomMode &mode) { return mode.id == modeID; });
    // Until the lines below run, modeByApp and the global mode may still name the removed id;
    // modeForApp already maps that to the default.
    setCustomModes(modes);

    TextDictionary byApp = m_modeByApp;
    // Iterating by reference rewrites each matching value in place; entries for other modes stay
    // as they are.
    for (QString &value : byApp) {
        if (value == deletedID)
            value = ModeChoice::defaultMode().id();
    }
    setModeByApp(byApp);

    // Only a global mode that named the deleted mode is reset; otherwise the global mode and its
    // stored key are left untouched.
    if (m_mode == deleted)
        setMode(ModeChoice::defaultMode());
}

} // namespace quorvel
