#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// A processing mode the user wrote: a name and an instruction for the backend.
struct CustomMode {
    QUuid id;
    QString name;
    QString instruction;

    // The trimmed name, or "Без названия" when nothing is left.
    QString displayName() const;
    // A mode can rewrite only with an instruction that is more than white space.
    bool isUsable() const;

    QJsonObject toJson() const;
    // All three keys are required and must be texts ("id" a UUID); other keys are ignored.
    static std::optional<CustomMode> fromJson(const QJsonValue &value);

    friend bool operator==(const CustomMode &, const CustomMode &) = default;
};

} // namespace quorvel
