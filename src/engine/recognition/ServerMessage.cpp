#include "engine/recognition/ServerMessage.h"

#include "core/trace/TraceLog.h"
#include "engine/recognition/RecognitionError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringDecoder>

#include <cmath>
#include <optional>

namespace quorvel {

namespace {

bool hasValidText(const QJsonValue &value);

bool hasValidText(const QJsonObject &object)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.key().isValidUtf16() || !hasValidText(it.value()))
            return false;
    }
    return true;
}

// Qt's reader accepts a lone surrogate escape ("\ud800") and keeps it in the string; a strict
// reader refuses such a document, and a half pair must never reach the recognised text.
bool hasValidText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().isValidUtf16();
    if (value.isObject())
        return hasValidText(value.toObject());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array) {
            if (!hasValidText(element))
                return false;
        }
    }
    return true;
}

// The message as a JSON object, or none when it is not one (Qt's reader limits nesting itself).
std::optional<QJsonObject> messageObject(const QByteArray &message)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = utf8.decode(message);
    if (utf8.hasError())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject object = document.object();
    if (!hasValidText(object))
        return std::nullopt;
    return object;
}

// "tokens" as an array of objects; empty when it is absent, not an array, or holds anything else.
QJsonArray tokensOf(const QJsonObject &object)
{
    const QJsonValue tokens = object.value(QLatin1String("tokens"));
    if (!tokens.isArray())
        return {};
    QJsonArray array = tokens.toArray();
    for (const QJsonValue &token : std::as_const(array)) {
        if (!token.isObject())
            return {};
    }
    return array;
}

bool isMarkup(const QString &text)
{
    return text.startsWith(u'<') && text.endsWith(u'>');
}

} // namespace

QString errorCodeText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Integers up to 2^63 print as digits, without an exponent or a fraction.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.2e18)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull())
        return QStringLiteral("null");
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

void parseServerMessage(const QByteArray &message, RecognitionState &state)
{
    const std::optional<QJsonObject> object = messageObject(message);
    if (!object)
        return;
    traceRecognitionTiming(*object, state.start);

    const auto errorCode = object->constFind(QLatin1String("error_code"));
    if (errorCode != object->constEnd())
        throw RecognitionError::server(errorCodeText(*errorCode));

    QString live;
    const QJsonArray tokens = tokensOf(*object);
    for (const QJsonValue &token : tokens) {
        const QJsonObject fields = token.toObject();
        const QJsonValue text = fields.value(QLatin1String("text"));
        if (!text.isString() || isMarkup(text.toString()))
            continue;
        const QJsonValue isFinal = fields.value(QLatin1String("is_final"));
        if (isFinal.isBool() && isFinal.toBool())
            state.final += text.toString();
        else
            live += text.toString();
    }
    state.live = live;

    const QJsonValue finished = object->value(QLatin1String("finished"));
    if (finished.isBool() && finished.toBool())
        state.finished = true;
}

} // namespace quorvel
