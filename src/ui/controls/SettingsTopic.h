#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace quorvel::ui {

// The topics of the settings, in the order of their column. The raw value is what the panel state
// stores under "settingsTopic"; a topic's identity is its raw value.
enum class SettingsTopic { account, dictation, modes, microphone, app };

inline constexpr std::array<SettingsTopic, 5> allSettingsTopics{SettingsTopic::account, SettingsTopic::dictation,
                                                                 SettingsTopic::modes, SettingsTopic::microphone,
                                                                 SettingsTopic::app};

QString rawValue(SettingsTopic topic);
// Exactly the five raw values, case-sensitive; none for any other text.
std::optional<SettingsTopic> settingsTopicFromRawValue(QStringView raw);
// The localized title of the topic's row.
QString title(SettingsTopic topic);
// The name of the topic's symbol in the symbol kit.
QString symbolName(SettingsTopic topic);

} // namespace quorvel::ui
