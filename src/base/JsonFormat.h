#pragma once

#include "base/Timestamp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel::json {

// The conventions of every JSON file and defaults value the application stores: dates as seconds since
// 2001 (a JSON number), UUIDs as 36 upper-case characters, compact output, unknown keys ignored, and
// strict typed reading: a value of the wrong type fails instead of being coerced.

QString uuidString(const QUuid &uuid);            // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
std::optional<QUuid> parseUuid(QStringView text); // exactly 8-4-4-4-12 hex digits, either case

QJsonValue fromTimestamp(Timestamp t);
QJsonValue fromUuid(const QUuid &uuid);

// Strict readers of one value. A JSON null is not a value of any of these types.
std::optional<QString> toString(const QJsonValue &value);
std::optional<bool> toBool(const QJsonValue &value);
std::optional<double> toDouble(const QJsonValue &value);
// An integral number that fits the range; 3.5 or "3" fail.
std::optional<qint64> toInteger(const QJsonValue &value, qint64 min, qint64 max);
std::optional<Timestamp> toTimestamp(const QJsonValue &value);
std::optional<QUuid> toUuid(const QJsonValue &value);

// QJsonDocument::fromJson, except that a string starting with U+FEFF keeps it (Qt 6.4's reader drops
// it, taking it for a byte-order mark). A byte-order mark before the document is skipped as before.
QJsonDocument parseDocument(const QByteArray &bytes, QJsonParseError *error = nullptr);

QByteArray compact(const QJsonObject &object);
QByteArray compact(const QJsonArray &array);

// Reads the members of one object; the first missing or mistyped required member marks the whole
// reading failed, which the caller checks once at the end.
class ObjectReader {
public:
    explicit ObjectReader(const QJsonObject &object) : m_object(object) {}

    QString requiredString(const QString &key);
    qint64 requiredInteger(const QString &key, qint64 min, qint64 max);
    Timestamp requiredTimestamp(const QString &key);
    QUuid requiredUuid(const QString &key);

    // Missing or null give none; a present value of the wrong type fails the reading.
    std::optional<QString> optionalString(const QString &key);
    std::optional<QUuid> optionalUuid(const QString &key);

    bool ok() const { return m_failedKey.isEmpty(); }
    // The first member that could not be read, for messages.
    QString failedKey() const { return m_failedKey; }

private:
    template <typename T, typename Convert> T required(const QString &key, Convert convert);
    template <typename T, typename Convert> std::optional<T> optional(const QString &key, Convert convert);
    void fail(const QString &key);

    QJsonObject m_object;
    QString m_failedKey;
};

} // namespace quorvel::json
