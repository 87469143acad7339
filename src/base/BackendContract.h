#pragma once

#include <QByteArray>
#include <QString>

// What the application and its backend agree on, in one place: the client, the diagnostics upload and
// the development backend (tools/devserver) all take their paths and header names from here.
namespace quorvel::backend {

// Endpoint paths, each appended as a path component to the API base URL.
inline const QString statusPath = QStringLiteral("api/v1/app/status");
inline const QString loginPath = QStringLiteral("api/v1/app/login");
inline const QString logoutPath = QStringLiteral("api/v1/app/logout");
inline const QString supportLinkPath = QStringLiteral("api/v1/app/support-link");
inline const QString processPath = QStringLiteral("api/v1/process");
inline const QString diagnosticsPath = QStringLiteral("api/v1/diagnostics");
// The recognition WebSocket.
inline const QString transcribePath = QStringLiteral("api/v1/transcribe");

// The application's version, on every request but the diagnostics upload.
inline const QByteArray versionHeader = QByteArrayLiteral("X-Quorvel-Version");
// "Bearer <token>"; the scheme is matched without regard to case.
inline const QByteArray authorizationHeader = QByteArrayLiteral("Authorization");
inline const QByteArray bearerScheme = QByteArrayLiteral("Bearer");
// Of every request body and every answer.
inline const QByteArray jsonContentType = QByteArrayLiteral("application/json");

} // namespace quorvel::backend
