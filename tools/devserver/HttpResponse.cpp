/*
 * Builds development-server answers and turns them into HTTP/1.1 wire bytes. json() and error()
 * both funnel through text(), so every answer built there carries a Content-Type. serialize()
 * appends Content-Length from the body and the Connection header.
 */
#include "HttpResponse.h"

#include <QJsonDocument>

namespace quorvel::devserver {

HttpResponse HttpResponse::json(int status, const QJsonObject &object)
{
    // Compact JSON keeps the body on one line with no extra whitespace.
    return text(status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json");
}

HttpResponse HttpResponse::error(int status, const QString &code)
{
    return json(status, QJsonObject{{QStringLiteral("error"), code}});
}

HttpResponse HttpResponse::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    HttpResponse response;
    response.status = status;
    response.headers.append({"Content-Type", contentType});
    response.body = body;
    return response;
}

QByteArray HttpResponse::reasonPhrase(int status)
{
    switch (status) {
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    case 426:
        return "Upgrade Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        // Codes not listed get this generic phrase; the numeric status still goes out as given.
        return "Status";
    }
}

QByteArray HttpResponse::serialize(bool keepAlive) const
{
    // Always says HTTP/1.1, even to an HTTP/1.0 client. For example, status 404 with body "{}" and
    // keepAlive false gives "HTTP/1.1 404 Not Found", the Content-Type line, "Content-Length: 2",
    // "Connection: close", a blank line and then "{}".
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    // Computed from the body here, so callers must not add their own Content-Length or Connection
    // header, or it would appear twice.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += body;
    return out;
}

} // namespace quorvel::devserver
