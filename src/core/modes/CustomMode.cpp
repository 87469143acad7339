/*
 * Gives user-written modes their display rules and a JSON form with the keys "id", "name" and
 * "instruction". Reading is all-or-nothing.
 */
#include "core/modes/CustomMode.h"

#include "base/JsonFormat.h"
#include "base/Localization.h"

namespace quorvel {

QString CustomMode::displayName() const
{
    const QString trimmed = name.trimmed();
    // A name of white space only counts as empty.
    return trimmed.isEmpty() ? localized(u"Без названия") : trimmed;
}

bool CustomMode::isUsable() const
{
    // The name is not checked; only the instruction decides usability.
    return !instruction.trimmed().isEmpty();
}

QJsonObject CustomMode::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), json::fromUuid(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("instruction"), instruction},
    };
}

std::optional<CustomMode> CustomMode::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    CustomMode mode;
    mode.id = reader.requiredUuid(QStringLiteral("id"));
    mode.name = reader.requiredString(QStringLiteral("name"));
    mode.instruction = reader.requiredString(QStringLiteral("instruction"));
    // Any missing or mistyped key rejects the whole mode instead of filling in defaults.
    if (!reader.ok())
        return std::nullopt;
    return mode;
}

} // namespace quorvel
