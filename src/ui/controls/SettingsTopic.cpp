/*
 * Maps each settings topic to its stored raw value, its localized row title and its symbol name
 * through exhaustive switches. Parsing walks allSettingsTopics and compares the text against
 * rawValue, so each raw value reads back as its own topic.
 */
#include "ui/controls/SettingsTopic.h"

#include "base/Localization.h"

namespace quorvel::ui {

QString rawValue(SettingsTopic topic)
{
    switch (topic) {
    case SettingsTopic::account:
        return QStringLiteral("account");
    case SettingsTopic::dictation:
        return QStringLiteral("dictation");
    case SettingsTopic::modes:
        return QStringLiteral("modes");
    case SettingsTopic::microphone:
        return QStringLiteral("microphone");
    case SettingsTopic::app:
        return QStringLiteral("app");
    }
    // This is reached only for a value outside the five enumerators.
    return {};
}

std::optional<SettingsTopic> settingsTopicFromRawValue(QStringView raw)
{
    // A topic missing from allSettingsTopics could never be read back, even though it has a raw
    // value.
    for (const SettingsTopic topic : allSettingsTopics) {
        if (raw == rawValue(topic))
            return topic;
    }
    return std::nullopt;
}

QString title(SettingsTopic topic)
{
    switch (topic) {
    case SettingsTopic::account:
        return localized(u"Аккаунт");
    case SettingsTopic::dictation:
        return localized(u"Диктовка");
    case SettingsTopic::modes:
        return localized(u"Режимы");
    case SettingsTopic::microphone:
        return localized(u"Микрофон");
    case SettingsTopic::app:
        return localized(u"Программа");
    }
    return {};
}

QString symbolName(SettingsTopic topic)
{
    switch (topic) {
    case SettingsTopic::account:
        return QStringLiteral("person.crop.circle");
    case SettingsTopic::dictation:
        return QStringLiteral("keyboard");
    case SettingsTopic::modes:
        return QStringLiteral("wand.and.stars");
    case SettingsTopic::microphone:
        return QStringLiteral("mic");
    case SettingsTopic::app:
        return QStringLiteral("macwindow");
    }
    return {};
}

} // namespace quorvel::ui
