#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace quorvel::devserver {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One parsed HTTP/1.x request.
struct HttpRequest {
    QByteArray method;
    QByteArray target;   // as sent: "/api/v1/process?x=1"
    QString path;        // percent-decoded, without the query: "/api/v1/process"
    QByteArray version;  // "HTTP/1.1"
    HttpHeaders headers; // in order, names as sent
    QByteArray body;

    // The first value of a header, by case-insensitive name; empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // Whether the connection stays open after the answer.
    bool keepAlive() const;
    bool isWebSocketUpgrade() const;

    friend bool operator==(const HttpRequest &, const HttpRequest &) = default;
};

} // namespace quorvel::devserver
