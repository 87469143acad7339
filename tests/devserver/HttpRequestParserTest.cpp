/*
 * Tests a static HTTP/1.x request parser that takes a byte view and optional limits and returns an
 * outcome (complete, incomplete or invalid), the bytes consumed, an error status and reason, and
 * the parsed request. Two tables pin down which lenient forms are accepted and which status each
 * refused form gets. Prefix sweeps check that a cut request waits and that a pipelined one is left
 * for the next call. Small limits show an unending head refused early. Byte-by-byte feeding must
 * match a whole-buffer parse, and seeded random bytes must never break the result's invariants.
 */
#include "HttpRequestParser.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace quorvel::devserver {
namespace {

using Outcome = HttpParseResult::Outcome;

// Shared input for several tests: the Content-Length of 11 matches the JSON body exactly (brace,
// quote, four letters, quote, colon, two quotes, brace), so the request ends on the buffer's last
// byte.
const QByteArray post = "POST /api/v1/process?trace=1 HTTP/1.1\r\n"
                        "Host: 127.0.0.1\r\n"
                        "Content-Type: application/json\r\n"
                        "Content-Length: 11\r\n"
                        "\r\n"
                        "{\"text\":\"\"}";

TEST(HttpRequestParserTest, ParsesAWholeRequest)
{
    const HttpParseResult result = HttpRequestParser::parse(post);
    // ASSERT rather than EXPECT, so the fields below are never read from a failed parse; the
    // parser's reason is printed on failure.
    ASSERT_EQ(result.outcome, Outcome::complete) << result.errorReason.toStdString();
    // Consumed covers the head and all 11 body bytes, nothing more.
    EXPECT_EQ(result.consumed, post.size());
    EXPECT_EQ(result.request.method, "POST");
    EXPECT_EQ(result.request.target, "/api/v1/process?trace=1");
    // The target keeps the query string; the path is a QString without it.
    EXPECT_EQ(result.request.path, QStringLiteral("/api/v1/process"));
    // Looked up in lower case although sent as "Content-Type", so header lookup ignores case.
    EXPECT_EQ(result.request.header("content-type"), "application/json");
    EXPECT_EQ(result.request.body, "{\"text\":\"\"}");
    // An HTTP/1.1 request with no Connection header counts as keep-alive.
    EXPECT_TRUE(result.request.keepAlive());
}

TEST(HttpRequestParserTest, AcceptsTheLenientFormsServersShouldAccept)
{
    struct Row {
        const char *name;
        QByteArray data;
        QString path;
        QByteArray hostValue;
    };
    // Each row adds one leniency: bare LF line ends, blank lines before the request line, padding
    // around a value, a percent escape decoded into the path, and HTTP/1.0 with no Host, whose
    // header lookup then returns an empty value.
    const Row table[] = {
        {"bare line feeds", "GET /a HTTP/1.1\nHost: x\n\n", "/a", "x"},
        {"empty lines before the request", "\r\n\r\nGET /a HTTP/1.1\r\nHost: x\r\n\r\n", "/a", "x"},
        {"spaces around a value", "GET /a HTTP/1.1\r\nHost:   x  \r\n\r\n", "/a", "x"},
        {"percent-encoded path", "GET /api/v1/%61pp HTTP/1.1\r\nHost: x\r\n\r\n", "/api/v1/app", "x"},
        {"HTTP/1.0 without a host", "GET /a HTTP/1.0\r\n\r\n", "/a", ""},
    };
    for (const Row &row : table) {
        const HttpParseResult result = HttpRequestParser::parse(row.data);
        ASSERT_EQ(result.outcome, Outcome::complete) << row.name << ": " << result.errorReason.toStdString();
        // Consumed equals the whole row, so leading blank lines are counted as used, not left
        // over.
        EXPECT_EQ(result.consumed, row.data.size()) << row.name;
        EXPECT_EQ(result.request.path, row.path) << row.name;
        EXPECT_EQ(result.request.header("Host"), row.hostValue) << row.name;
    }
}

TEST(HttpRequestParserTest, RefusesWhatItCannotFrameSafely)
{
    struct Row {
        const char *name;
        QByteArray data;
        int status;
    };
    // The "body over the limit" row sends no body bytes, so the 413 comes from the head alone. The
    // parse does not wait for a body it will refuse. The status separates malformed input (400),
    // an unsupported version (505), chunked framing (501) and size (413).
    const Row table[] = {
        {"two words in the request line", "GET /a\r\nHost: x\r\n\r\n", 400},
        {"double space in the request line", "GET  /a HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"absolute target", "GET http://x/a HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"control byte in the target", "GET /a\x01 HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"bad method", "G(T /a HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"not HTTP", "GET /a FTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"HTTP/2 preface", "GET /a HTTP/2.0\r\nHost: x\r\n\r\n", 505},
        {"missing host", "GET /a HTTP/1.1\r\n\r\n", 400},
        {"header without colon", "GET /a HTTP/1.1\r\nHost x\r\n\r\n", 400},
        {"space before colon", "GET /a HTTP/1.1\r\nHost : x\r\n\r\n", 400},
        {"folded header", "GET /a HTTP/1.1\r\nHost: x\r\n  y\r\n\r\n", 400},
        {"control byte in a value", "GET /a HTTP/1.1\r\nHost: x\x7f\r\n\r\n", 400},
        {"negative length", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", 400},
        {"length with letters", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 1a\r\n\r\n", 400},
        {"huge length", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999\r\n\r\n", 400},
        {"conflicting lengths", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
        {"chunked body", "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501},
        {"body over the limit", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n\r\n", 413},
    };
    for (const Row &row : table) {
        const HttpParseResult result = HttpRequestParser::parse(row.data);
        // EXPECT, not ASSERT, so every failing row is reported in one run.
        EXPECT_EQ(result.outcome, Outcome::invalid) << row.name;
        EXPECT_EQ(result.errorStatus, row.status) << row.name;
    }
}

TEST(HttpRequestParserTest, WaitsForTheWholeRequestAndTakesNoMore)
{
    // Every strict prefix is incomplete, from the empty buffer (cut 0) through cuts inside the
    // 11-byte body, where the head is whole but the length is not yet met.
    for (qsizetype cut = 0; cut < post.size(); ++cut)
        EXPECT_EQ(HttpRequestParser::parse(post.first(cut)).outcome, Outcome::incomplete) << cut;

    // A second, pipelined request stays for the next call.
    const QByteArray two = post + "GET /b HTTP/1.1\r\nHost: x\r\n\r\n";
    const HttpParseResult first = HttpRequestParser::parse(two);
    ASSERT_EQ(first.outcome, Outcome::complete);
    // The first parse stops exactly where the POST body ends.
    EXPECT_EQ(first.consumed, post.size());
    // The view is sliced at the first result's consumed count, as a connection would drop the
    // handled bytes.
    const HttpParseResult second = HttpRequestParser::parse(QByteArrayView(two).sliced(first.consumed));
    ASSERT_EQ(second.outcome, Outcome::complete);
    EXPECT_EQ(second.request.path, QStringLiteral("/b"));
}

TEST(HttpRequestParserTest, AnEndlessHeadIsRefusedBeforeItEnds)
{
    // With 64 as the first limit: the unended head below is 36 + 80 = 116 bytes. It is refused
    // with 431 although its blank line never comes.
    const HttpParseLimits limits{64, 128, 4};
    QByteArray head = "GET /a HTTP/1.1\r\nHost: x\r\nX-Filler: ";
    head += QByteArray(80, 'a');
    EXPECT_EQ(HttpRequestParser::parse(head, limits).errorStatus, 431);
    // One hundred bare line feeds would be skipped as leading blank lines; past the limit they are
    // refused instead of awaited.
    EXPECT_EQ(HttpRequestParser::parse(QByteArray(100, '\n'), limits).outcome, Outcome::invalid);

    QByteArray many = "GET /a HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 5; ++i)
        many += "A: b\r\n";
    // Host plus five "A: b" lines is six header lines, above the third limit of 4. The head is
    // only 26 + 30 + 2 = 58 bytes, under 64, so the count alone triggers the 431.
    EXPECT_EQ(HttpRequestParser::parse(many + "\r\n", limits).errorStatus, 431);
}

// What the parser makes of the bytes when they arrive one at a time: the first answer that is not
// "incomplete". A connection parses again whenever more bytes arrive, so any split of the bytes leads to
// one of these prefixes.
HttpParseResult parsedByteByByte(const QByteArray &data, const HttpParseLimits &limits)
{
    // Sizes run up to and including the full length, so the whole buffer is tried last.
    for (qsizetype size = 0; size <= data.size(); ++size) {
        HttpParseResult result = HttpRequestParser::parse(QByteArrayView(data).first(size), limits);
        if (result.outcome != Outcome::incomplete)
            return result;
    }
    // Reached only when even the whole buffer is incomplete.
    return {};
}

void expectSameResult(const HttpParseResult &split, const HttpParseResult &whole, const std::string &name)
{
    EXPECT_EQ(split.outcome, whole.outcome) << name;
    EXPECT_EQ(split.errorStatus, whole.errorStatus) << name;
    EXPECT_EQ(split.consumed, whole.consumed) << name;
    // Requests are compared whole, so a split must not change any parsed field.
    EXPECT_EQ(split.request, whole.request) << name;
}

TEST(HttpRequestParserTest, TheOutcomeNeverDependsOnHowTheBytesArrive)
{
    const HttpParseLimits limits{64, 32, 4};
    const QByteArray line = "GET /a HTTP/1.1\r\nHost: x\r\n";
    struct Row {
        const char *name;
        QByteArray data;
    };
    // "body too large" sends Content-Length 33 against a second limit of 32. "pipelined" must stop
    // after the first request with the same consumed count either way.
    QList<Row> table = {
        {"whole request", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc"},
        {"empty lines first", "\r\n\n\r\nGET /a HTTP/1.1\nHost: x\n\n"},
        {"bad request line", "G(T /a HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"body too large", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 33\r\n\r\n"},
        {"pipelined", line + "\r\n" + line + "\r\n"},
    };
    // Heads on both sides of the limit, ended by CRLF CRLF or by bare line feeds.
    for (int filler = 26; filler <= 36; ++filler) {
        // The request and Host lines are 26 bytes; adding "X: ", 26 to 36 filler bytes and the end
        // gives heads of 59 to 69 bytes with CRLF and 57 to 67 with LF, straddling the limit of
        // 64.
        table.append({"head near the limit, CRLF", line + "X: " + QByteArray(filler, 'a') + "\r\n\r\n"});
        table.append({"head near the limit, LF", line + "X: " + QByteArray(filler, 'a') + "\n\n"});
    }
    for (const Row &row : table) {
        const HttpParseResult whole = HttpRequestParser::parse(row.data, limits);
        expectSameResult(parsedByteByByte(row.data, limits), whole,
                         row.name + (" (" + std::to_string(row.data.size()) + " bytes)"));
    }

    // A fixed seed makes every round reproducible from the printed data.
    QRandomGenerator random(20261217);
    for (int round = 0; round < 3000; ++round) {
        QByteArray data = post;
        for (int flips = random.bounded(1, 4); flips > 0; --flips)
            data[random.bounded(int(data.size()))] = "\r\n :a0"[random.bounded(7)];
        expectSameResult(parsedByteByByte(data, limits), HttpRequestParser::parse(data, limits), data.toStdString());
    }
}

TEST(HttpRequestParserTest, SurvivesArbitraryBytes)
{
    QRandomGenerator random(20240601);
    const HttpParseLimits limits{512, 512, 16};
    for (int round = 0; round < 20000; ++round) {
        QByteArray data = post;
        if (round % 2 == 0) {
            // Mutations of a valid request find the edges of the grammar.
            for (int flips = random.bounded(1, 6); flips > 0; --flips)
                data[random.bounded(int(data.size()))] = char(random.bounded(256));
            // A random truncation from 0 to the full length also exercises cuts in mutated input.
            data.truncate(random.bounded(int(data.size()) + 1));
        } else {
            // Odd rounds use 0 to 699 fully random bytes.
            data.resize(random.bounded(700));
            for (char &c : data)
                c = char(random.bounded(256));
        }
        const HttpParseResult result = HttpRequestParser::parse(data, limits);
        if (result.outcome == Outcome::complete) {
            // A complete parse never claims more bytes than it was given.
            ASSERT_LE(result.consumed, data.size());
        }
        if (result.outcome == Outcome::invalid) {
            // An invalid parse always carries an error status of at least 400.
            ASSERT_GE(result.errorStatus, 400);
        }
    }
}

} // namespace
} // namespace quorvel::devserver
