/*
 * Checks whether a byte buffer starts with one complete HTTP/1.x request. It skips leading blank
 * lines, finds the end of the head within the size limit and validates the request line. It then
 * validates each header, tracks Content-Length and waits until the whole body has arrived. Every
 * failure returns an invalid result with a status and a reason, and the connection turns these
 * into an error answer. consumed counts the skipped blank lines too, so the caller can read
 * exactly one request off the socket.
 */
#include "HttpRequestParser.h"

#include <QUrl>

namespace quorvel::devserver {

namespace {

using Outcome = HttpParseResult::Outcome;

HttpParseResult invalid(int status, const char *reason)
{
    HttpParseResult result;
    result.outcome = Outcome::invalid;
    result.errorStatus = status;
    result.errorReason = reason;
    return result;
}

// RFC 9110 token characters, for methods and header names.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Besides letters and digits, only these punctuation marks may appear in methods and header
    // names.
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Visible ASCII only: no spaces or control characters inside a request target.
bool isTargetChar(char c)
{
    return c > 0x20 && c < 0x7f;
}

// Field values may hold visible characters, spaces, tabs and obs-text, never other control bytes.
bool isFieldValue(QByteArrayView value)
{
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 0x80 and above are not rejected here, because the check works on the unsigned
        // value.
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

// The end of the head: the index just after the empty line, or -1 when it has not arrived yet.
// Lines end in CRLF; a bare LF is accepted as well.
qsizetype headEnd(QByteArrayView data)
{
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] != '\n')
            continue;
        // Looks for a line feed followed by an empty line. For "GET / HTTP/1.1\r\n\r\n", the first
        // LF is at index 15, followed by "\r\n", so the head ends at 18.
        if (i + 1 < data.size() && data[i + 1] == '\n')
            return i + 2;
        if (i + 2 < data.size() && data[i + 1] == '\r' && data[i + 2] == '\n')
            return i + 3;
    }
    return -1;
}

QList<QByteArrayView> headLines(QByteArrayView head)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head[i] != '\n')
            continue;
        QByteArrayView line = head.sliced(start, i - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = i + 1;
    }
    // Removes the empty terminating line, so the last entry is the last header.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<qsizetype> parseLength(QByteArrayView text)
{
    const QByteArrayView digits = text.trimmed();
    // At most 15 digits keeps the value below 10^15, so the multiply-add can never overflow
    // qsizetype. Signs and other characters are rejected.
    if (digits.isEmpty() || digits.size() > 15)
        return std::nullopt;
    qsizetype value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

HttpParseResult HttpRequestParser::parse(QByteArrayView data, const HttpParseLimits &limits)
{
    // Tolerate empty lines before a request line, as RFC 9112 asks of servers.
    qsizetype skipped = 0;
    while (skipped < data.size() && (data[skipped] == '\r' || data[skipped] == '\n'))
        ++skipped;
    // A flood of blank lines alone is refused once it exceeds the head limit; shorter runs just
    // wait for more bytes.
    if (skipped > limits.maxHeadBytes)
        return invalid(400, "no request line");
    const QByteArrayView rest = data.sliced(skipped);

    // The head, its empty last line included, must fit the limit. Whether it does is known from the
    // first maxHeadBytes bytes alone, so the answer never depends on how many more have arrived.
    const qsizetype end = headEnd(rest.first(std::min(rest.size(), limits.maxHeadBytes)));
    if (end < 0) {
        // With the default 16384-byte limit, 16384 bytes without an empty line give 431, while
        // 16383 bytes give incomplete.
        if (rest.size() >= limits.maxHeadBytes)
            return invalid(431, "request head too large");
        return {};
    }

    const QList<QByteArrayView> lines = headLines(rest.first(end));
    if (lines.isEmpty())
        return invalid(400, "missing request line");

    HttpRequest request;
    // Splitting on single spaces and requiring exactly three parts also rejects double spaces and
    // tabs in the request line.
    const QList<QByteArray> parts = lines.first().toByteArray().split(' ');
    if (parts.size() != 3)
        return invalid(400, "malformed request line");
    request.method = parts[0];
    request.target = parts[1];
    request.version = parts[2];
    if (!isToken(request.method))
        return invalid(400, "malformed method");
    // Only origin-form targets beginning with "/" are accepted, so absolute URLs and "*" are
    // refused.
    if (request.target.isEmpty() || !request.target.startsWith('/'))
        return invalid(400, "malformed request target");
    for (char c : request.target) {
        if (!isTargetChar(c))
            return invalid(400, "malformed request target");
    }
    // A wrong protocol prefix is a malformed request (400); a well-formed but other version such
    // as "HTTP/2.0" gets 505.
    if (!request.version.startsWith("HTTP/"))
        return invalid(400, "malformed protocol version");
    if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0")
        return invalid(505, "HTTP version not supported");

    const qsizetype queryAt = request.target.indexOf('?');
    const QByteArray rawPath = queryAt < 0 ? request.target : request.target.left(queryAt);
    request.path = QUrl::fromPercentEncoding(rawPath);

    // Counts header lines only; the request line is excluded.
    if (lines.size() - 1 > limits.maxHeaderCount)
        return invalid(431, "too many headers");
    std::optional<qsizetype> contentLength;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        if (line.startsWith(' ') || line.startsWith('\t'))
            return invalid(400, "folded header line");
        const qsizetype colon = line.indexOf(':');
        // A colon at index 0 means an empty name, which is rejected like a line with no colon at
        // all.
        if (colon <= 0)
            return invalid(400, "malformed header line");
        const QByteArrayView name = line.first(colon);
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        // Because the name must be a token, a space before the colon, as in "Host :", makes the
        // line malformed.
        if (!isToken(name) || !isFieldValue(value))
            return invalid(400, "malformed header line");
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            return invalid(501, "transfer codings are not supported");
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            const std::optional<qsizetype> length = parseLength(value);
            // Repeated Content-Length headers are allowed only if they agree, so "5" and "5" pass
            // while "5" and "6" fail.
            if (!length || (contentLength && *contentLength != *length))
                return invalid(400, "malformed Content-Length");
            contentLength = length;
        }
        request.headers.append({name.toByteArray(), value.toByteArray()});
    }
    if (!request.hasHeader("Host") && request.version == "HTTP/1.1")
        return invalid(400, "missing Host header");

    const qsizetype bodyLength = contentLength.value_or(0);
    // Checked before the body arrives, so an oversized upload is refused without buffering it.
    if (bodyLength > limits.maxBodyBytes)
        return invalid(413, "request body too large");
    // Example: Content-Length 5 with 3 body bytes so far returns incomplete, and the caller keeps
    // peeking.
    if (rest.size() - end < bodyLength)
        return {};

    request.body = rest.sliced(end, bodyLength).toByteArray();
    HttpParseResult result;
    result.outcome = Outcome::complete;
    result.request = std::move(request);
    // Includes the skipped blank lines, so reading this many bytes removes them along with the
    // request.
    result.consumed = skipped + end + bodyLength;
    return result;
}

} // namespace quorvel::devserver
