#include "core/modes/Version.h"

#include "base/JsonFormat.h"
#include "base/Localization.h"
#include "core/modes/ProcessingMode.h"

namespace quorvel {

QString Version::label() const
{
    if (modeID) {
        if (const auto mode = ProcessingMode::fromRawValue(*modeID))
            return mode->title();
    }
    // A custom rewrite keeps the name its mode had when it was made.
    if (modeName)
        return *modeName;
    if (modeID)
        return *modeID;
    return localized(u"Правка");
}

QJsonObject Version::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), json::fromUuid(id)},
        {QStringLiteral("date"), json::fromTimestamp(date)},
        {QStringLiteral("text"), text},
    };
    if (modeName)
        object.insert(QStringLiteral("modeName"), *modeName);
    if (modeID)
        object.insert(QStringLiteral("mode"), *modeID);
    return object;
}

std::optional<Version> Version::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    Version version;
    version.id = reader.requiredUuid(QStringLiteral("id"));
    version.date = reader.requiredTimestamp(QStringLiteral("date"));
    version.text = reader.requiredString(QStringLiteral("text"));
    version.modeName = reader.optionalString(QStringLiteral("modeName"));
    version.modeID = reader.optionalString(QStringLiteral("mode"));
    if (!reader.ok())
        return std::nullopt;
    return version;
}

} // namespace quorvel
