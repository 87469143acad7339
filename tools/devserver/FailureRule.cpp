/*
 * Turns command-line failure specs into forced endpoint answers and builds the HTTP response for
 * each. parse() splits "PATH=SPEC", normalises the path and hands SPEC to one of the three
 * factories, which fill the rule's fields. response() later reads those fields: an error code wins
 * over a raw body, and a missing status becomes 400. The stall flag and the remaining count are
 * only set here, not acted on.
 */
#include "FailureRule.h"

#include <QRegularExpression>

namespace quorvel::devserver {

FailureRule FailureRule::errorCode(const QString &code, std::optional<int> status)
{
    FailureRule rule;
    rule.status = status;
    rule.code = code;
    return rule;
}

FailureRule FailureRule::answer(int status, const QByteArray &body, const QByteArray &contentType)
{
    FailureRule rule;
    rule.status = status;
    rule.body = body;
    if (!contentType.isEmpty())
        rule.headers.append({"Content-Type", contentType});
    return rule;
}

FailureRule FailureRule::stalled()
{
    FailureRule rule;
    rule.stall = true;
    return rule;
}

HttpResponse FailureRule::response() const
{
    // A bare error code such as "rate_limited" carries no status, so it answers 400.
    const int httpStatus = status.value_or(400);
    // When a code is set, the rule's body is ignored and the JSON error body is used instead.
    HttpResponse response = code ? HttpResponse::error(httpStatus, *code) : HttpResponse{httpStatus, {}, body};
    // Appended after the factory's own headers, so answer()'s Content-Type follows any header
    // HttpResponse::error added.
    response.headers.append(headers);
    return response;
}

std::optional<std::pair<QString, FailureRule>> FailureRule::parse(const QString &text)
{
    const qsizetype equals = text.indexOf(u'=');
    // Rejects text with no '=' and text whose '=' is the first character, so there is always some
    // path text to keep.
    if (equals <= 0)
        return std::nullopt;
    QString path = text.left(equals).trimmed();
    const QString spec = text.mid(equals + 1).trimmed();
    if (!path.startsWith(u'/'))
        path.prepend(u'/');

    static const QRegularExpression codePattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    static const QRegularExpression statusPattern(QStringLiteral("^([1-5][0-9][0-9])(?::(.+))?$"));
    // Checked before the code pattern, which "stall" would also match and turn into an error code.
    if (spec == u"stall")
        return std::pair{path, stalled()};
    // The status must be three digits from 100 to 599. Example: "api/v1/process=503:busy" gives
    // path "/api/v1/process", status 503 and code "busy".
    if (const QRegularExpressionMatch match = statusPattern.match(spec); match.hasMatch()) {
        const int status = match.captured(1).toInt();
        if (match.hasCaptured(2)) {
            // A code after the colon must itself be a valid code, so "503:" followed by a space or
            // a bad character fails as a whole instead of falling back to a plain status.
            if (!codePattern.match(match.captured(2)).hasMatch())
                return std::nullopt;
            return std::pair{path, errorCode(match.captured(2), status)};
        }
        // A bare status such as "429" gives that status with an empty body and no Content-Type.
        return std::pair{path, answer(status)};
    }
    if (codePattern.match(spec).hasMatch())
        return std::pair{path, errorCode(spec)};
    return std::nullopt;
}

} // namespace quorvel::devserver
