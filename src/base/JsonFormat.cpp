#include "base/JsonFormat.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace quorvel::json {

namespace {
bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}
} // namespace

QString uuidString(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace) {
            if (c != u'-')
                return std::nullopt;
        } else if (!isHexDigit(c)) {
            return std::nullopt;
        }
    }
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return uuid;
}

QJsonValue fromTimestamp(Timestamp t)
{
    return QJsonValue(t.secondsSinceReferenceDate);
}

QJsonValue fromUuid(const QUuid &uuid)
{
    return QJsonValue(uuidString(uuid));
}

std::optional<QString> toString(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> toBool(const QJsonValue &value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<double> toDouble(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> toInteger(const QJsonValue &value, qint64 min, qint64 max)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    if (d < static_cast<double>(min) || d > static_cast<double>(max))
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<Timestamp> toTimestamp(const QJsonValue &value)
{
    const auto seconds = toDouble(value);
    if (!seconds || !std::isfinite(*seconds))
        return std::nullopt;
    return Timestamp{*seconds};
}

std::optional<QUuid> toUuid(const QJsonValue &value)
{
    const auto text = toString(value);
    if (!text)
        return std::nullopt;
    return parseUuid(*text);
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

void ObjectReader::fail(const QString &key)
{
    if (m_failedKey.isEmpty())
        m_failedKey = key;
}

template<typename T, typename Convert>
T ObjectReader::required(const QString &key, Convert convert)
{
    std::optional<T> value = convert(m_object.value(key));
    if (!value) {
        fail(key);
        return T{};
    }
    return *value;
}

template<typename T, typename Convert>
std::optional<T> ObjectReader::optional(const QString &key, Convert convert)
{
    const QJsonValue raw = m_object.value(key);
    if (raw.isUndefined() || raw.isNull())
        return std::nullopt;
    std::optional<T> value = convert(raw);
    if (!value)
        fail(key);
    return value;
}

QString ObjectReader::requiredString(const QString &key) { return required<QString>(key, toString); }
Timestamp ObjectReader::requiredTimestamp(const QString &key) { return required<Timestamp>(key, toTimestamp); }
QUuid ObjectReader::requiredUuid(const QString &key) { return required<QUuid>(key, toUuid); }

qint64 ObjectReader::requiredInteger(const QString &key, qint64 min, qint64 max)
{
    return required<qint64>(key, [&](const QJsonValue &v) { return toInteger(v, min, max); });
}


std::optional<QString> ObjectReader::optionalString(const QString &key) { return optional<QString>(key, toString); }
std::optional<QUuid> ObjectReader::optionalUuid(const QString &key) { return optional<QUuid>(key, toUuid); }


} // namespace quorvel::json
