#include "base/JsonFormat.h"

#include <QJsonDocument>
#include <QVariant>

#include <cmath>
#include <limits>

namespace quorvel::json {

namespace {
const QByteArrayView utf8ByteOrderMark("\xEF\xBB\xBF");

// Qt's reader keeps a string with non-ASCII characters as UTF-8 and decodes it with QString::fromUtf8,
// which drops a leading EF BB BF as a byte-order mark. The escape \ufeff is decoded by the reader
// itself and kept, so inside strings every U+FEFF is given in that form. Bytes outside strings, and
// an escape sequence's own bytes, are left alone: what was not JSON stays not JSON.
QByteArray escapeByteOrderMarksInStrings(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 16);
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString && !escaped && QByteArrayView(bytes).sliced(i).startsWith(utf8ByteOrderMark)) {
            out += "\\ufeff";
            i += utf8ByteOrderMark.size() - 1;
            continue;
        }
        out += c;
        if (escaped)
            escaped = false;
        else if (inString && c == '\\')
            escaped = true;
        else if (c == '"')
            inString = !inString;
    }
    return out;
}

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
    // A number read from JSON text without fraction or exponent is kept as a 64-bit integer, exactly.
    const QVariant stored = value.toVariant();
    if (stored.typeId() == QMetaType::LongLong) {
        const qint64 n = stored.toLongLong();
        if (n < min || n > max)
            return std::nullopt;
        return n;
    }
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    // Compared in double before the conversion, which is undefined outside [-2^63, 2^63). The bounds
    // themselves are not converted to double: 2^63 - 1 would round up to 2^63 and let it through.
    constexpr double twoToThe63 = 9223372036854775808.0;
    if (d < -twoToThe63 || d >= twoToThe63)
        return std::nullopt;
    const auto n = static_cast<qint64>(d);
    if (n < min || n > max)
        return std::nullopt;
    return n;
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

QJsonDocument parseDocument(const QByteArray &bytes, QJsonParseError *error)
{
    // A mark before the document is a byte-order mark, which Qt's reader skips; the scan leaves it alone.
    const qsizetype leadingMark = bytes.startsWith(utf8ByteOrderMark) ? utf8ByteOrderMark.size() : 0;
    if (bytes.indexOf(utf8ByteOrderMark, leadingMark) < 0)
        return QJsonDocument::fromJson(bytes, error);
    return QJsonDocument::fromJson(escapeByteOrderMarksInStrings(bytes), error);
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

template <typename T, typename Convert> T ObjectReader::required(const QString &key, Convert convert)
{
    std::optional<T> value = convert(m_object.value(key));
    if (!value) {
        fail(key);
        return T{};
    }
    return *value;
}

template <typename T, typename Convert> std::optional<T> ObjectReader::optional(const QString &key, Convert convert)
{
    const QJsonValue raw = m_object.value(key);
    if (raw.isUndefined() || raw.isNull())
        return std::nullopt;
    std::optional<T> value = convert(raw);
    if (!value)
        fail(key);
    return value;
}

QString ObjectReader::requiredString(const QString &key)
{
    return required<QString>(key, toString);
}
Timestamp ObjectReader::requiredTimestamp(const QString &key)
{
    return required<Timestamp>(key, toTimestamp);
}
QUuid ObjectReader::requiredUuid(const QString &key)
{
    return required<QUuid>(key, toUuid);
}

qint64 ObjectReader::requiredInteger(const QString &key, qint64 min, qint64 max)
{
    return required<qint64>(key, [&](const QJsonValue &v) { return toInteger(v, min, max); });
}

std::optional<QString> ObjectReader::optionalString(const QString &key)
{
    return optional<QString>(key, toString);
}
std::optional<QUuid> ObjectReader::optionalUuid(const QString &key)
{
    return optional<QUuid>(key, toUuid);
}

} // namespace quorvel::json
