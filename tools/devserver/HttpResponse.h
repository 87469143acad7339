#pragma once

#include "HttpRequest.h"

#include <QJsonObject>

namespace quorvel::devserver {

// One answer of the development backend.
struct HttpResponse {
    int status = 200;
    HttpHeaders headers; // besides Content-Length and Connection, which serialize() adds
    QByteArray body;

    static HttpResponse json(int status, const QJsonObject &object);
    // {"error": code}, the backend's error body.
    static HttpResponse error(int status, const QString &code);
    static HttpResponse text(int status, const QByteArray &body,
                             const QByteArray &contentType = "text/plain; charset=utf-8");

    QByteArray serialize(bool keepAlive) const;
    static QByteArray reasonPhrase(int status);

    friend bool operator==(const HttpResponse &, const HttpResponse &) = default;
};

} // namespace quorvel::devserver
