#pragma once

#include "HttpRequest.h"

#include <QByteArrayView>

namespace quorvel::devserver {

struct HttpParseLimits {
    qsizetype maxHeadBytes = 16 * 1024; // request line and headers
    qsizetype maxBodyBytes = 1024 * 1024;
    int maxHeaderCount = 100;
};

// The outcome of parsing the start of a connection's unread bytes.
struct HttpParseResult {
    enum class Outcome { incomplete, complete, invalid };

    Outcome outcome = Outcome::incomplete;
    HttpRequest request;    // when complete
    qsizetype consumed = 0; // bytes of the request, head and body, when complete
    int errorStatus = 0;    // when invalid: 400, 413, 431, 501 or 505
    QByteArray errorReason; // when invalid, for the answer's body
};

// A small HTTP/1.x request parser for the development backend. It takes the bytes received so far and
// tells whether they start with one whole request. Bodies are framed by Content-Length only; a
// request whose framing cannot be trusted (chunked, conflicting lengths, bad header lines) is refused,
// never guessed at. Stateless: the caller keeps the bytes and calls again when more arrive.
class HttpRequestParser {
public:
    static HttpParseResult parse(QByteArrayView data, const HttpParseLimits &limits = {});
};

} // namespace quorvel::devserver
