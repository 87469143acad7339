#pragma once

#include "HttpResponse.h"

#include <QString>

#include <optional>

namespace quorvel::devserver {

// An answer forced on one endpoint, in place of what the endpoint would do.
struct FailureRule {
    // The HTTP status; none for a bare error code, which HTTP endpoints answer with 400 and the
    // transcribe endpoint sends as {"error_code": ...} over an accepted socket.
    std::optional<int> status;
    // {"error": code} as the body when set; otherwise `body` as it is.
    std::optional<QString> code;
    QByteArray body;
    HttpHeaders headers;
    // Never answer: the request is read and the connection left open.
    bool stall = false;
    // How many requests the rule still applies to; negative means every one.
    int remaining = -1;

    static FailureRule errorCode(const QString &code, std::optional<int> status = std::nullopt);
    static FailureRule answer(int status, const QByteArray &body = {}, const QByteArray &contentType = {});
    static FailureRule stalled();

    // The HTTP answer for an HTTP endpoint.
    HttpResponse response() const;

    // Parses the command line form "PATH=SPEC", SPEC one of: CODE, STATUS, STATUS:CODE, stall.
    // PATH may start with "/" or not. Gives the normalised path ("/api/v1/process") and the rule.
    static std::optional<std::pair<QString, FailureRule>> parse(const QString &text);
};

} // namespace quorvel::devserver
