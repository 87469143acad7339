/*
 * Provides header lookup and connection semantics for a parsed request. Header names and the
 * comma-separated tokens within a value are compared case-insensitively.
 */
#include "HttpRequest.h"

namespace quorvel::devserver {

namespace {

bool hasToken(const QByteArray &value, QByteArrayView token)
{
    // Treats the value as a comma list, so "keep-alive, Upgrade" contains the token "upgrade".
    for (const QByteArray &part : value.split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HttpRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool HttpRequest::keepAlive() const
{
    const QByteArray connection = header("Connection");
    // HTTP/1.0 closes by default and stays open only on "keep-alive"; later versions stay open
    // unless "close" is given.
    if (version == "HTTP/1.0")
        return hasToken(connection, "keep-alive");
    return !hasToken(connection, "close");
}

bool HttpRequest::isWebSocketUpgrade() const
{
    // Needs both headers, so "Upgrade: websocket" without "Connection: upgrade" is an ordinary
    // GET.
    return method == "GET" && hasToken(header("Upgrade"), "websocket") && hasToken(header("Connection"), "upgrade");
}

} // namespace quorvel::devserver
