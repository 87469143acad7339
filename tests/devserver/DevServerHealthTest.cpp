// The development backend stays healthy under clients that misbehave: quiet ones, too many, ones that
// split their bytes oddly, and a process that runs out of file descriptors.

#include "ConsoleText.h"
#include "DevServer.h"
#include "RawClient.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace quorvel::devserver {
namespace {

using test::drainEvents;
using test::runUntil;

// Builds one complete status GET, including the blank line that ends the headers, with the given
// Authorization value.
QByteArray statusRequest(const QByteArray &authorization)
{
    return "GET /api/v1/app/status HTTP/1.1\r\nHost: x\r\nAuthorization: " + authorization + "\r\n\r\n";
}

class DevServerHealth : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, which tests read back through server->port().
    void start(DevServerLimits limits = {})
    {
        DevServerOptions options;
        options.serverLimits = limits;
        server = std::make_unique<DevServer>(options);
        ASSERT_TRUE(server->listen(0));
    }

    // Logs the default account in straight through the registry, without HTTP, and returns the
    // token as bytes ready for a header.
    QByteArray token()
    {
        const DevAccount account = DevServer::defaultAccount();
        return std::get<AccountRegistry::Issued>(server->accounts().login(account.email, account.password, "D1"))
            .token.toUtf8();
    }

    std::unique_ptr<DevServer> server;
};

TEST_F(DevServerHealth, TheBearerSchemeIsMatchedInAnyCase)
{
    start();
    const QByteArray live = token();
    const struct {
        QByteArray authorization;
        QByteArray status;
    } cases[] = {
        {"Bearer " + live, "HTTP/1.1 200 OK"},          {"bearer " + live, "HTTP/1.1 200 OK"},
        {"BEARER " + live, "HTTP/1.1 200 OK"},          {"bEaReR   " + live, "HTTP/1.1 200 OK"},
        {"Basic " + live, "HTTP/1.1 401 Unauthorized"}, {"Bearer" + live, "HTTP/1.1 401 Unauthorized"},
        {"Bearer", "HTTP/1.1 401 Unauthorized"},
    };
    // Each case uses a fresh connection. The scheme matches in any case and may be followed by
    // several spaces. It needs at least one space and a token after it, and Basic is refused.
    for (const auto &c : cases) {
        RawClient client(server->port());
        client.send(statusRequest(c.authorization));
        const QList<QByteArray> answers = client.answers(1);
        ASSERT_EQ(answers.size(), 1) << c.authorization.toStdString();
        EXPECT_EQ(statusLine(answers.first()), c.status) << c.authorization.toStdString();
    }
}

TEST_F(DevServerHealth, AQuietConnectionIsClosed)
{
    DevServerLimits limits;
    // With a 50 ms idle limit, the server must close both a connection that sends nothing and one
    // that stops in the middle of a header.
    limits.idleTimeout = std::chrono::milliseconds(50);
    start(limits);
    const QByteArray cases[] = {"", "GET /api/v1/app/status HTTP/1.1\r\nHost:"};
    for (const QByteArray &sent : cases) {
        RawClient client(server->port());
        client.send(sent);
        EXPECT_TRUE(client.closedByServer()) << sent.toStdString();
    }
}

TEST_F(DevServerHealth, ConnectionsBeyondTheLimitWaitForAFreeOne)
{
    DevServerLimits limits;
    limits.maxConnections = 2;
    start(limits);
    std::vector<std::unique_ptr<RawClient>> clients;
    // Three clients with room for two: the third connection waits in the listen backlog,
    // unanswered, until the server accepts it.
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<RawClient>(server->port()));
        clients.back()->send(statusRequest("Bearer x"));
    }
    ASSERT_EQ(clients[0]->answers(1).size(), 1);
    ASSERT_EQ(clients[1]->answers(1).size(), 1);
    // Gives the server turns to handle events, so an answer to the third client would have had
    // time to arrive.
    drainEvents(20);
    EXPECT_EQ(clients[2]->answered(), 0) << "the third waits in the backlog";

    // Closing the first client frees a slot, and the waiting client is then answered.
    clients[0]->close();
    EXPECT_EQ(clients[2]->answers(1).size(), 1);
}

TEST_F(DevServerHealth, OnlyTheLatestRequestsAreKept)
{
    DevServerLimits limits;
    // Five requests on one connection with room for three records, so the two oldest are dropped.
    limits.maxRecorded = 3;
    start(limits);
    RawClient client(server->port());
    for (int i = 1; i <= 5; ++i)
        client.send("GET /" + QByteArray::number(i) + " HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(client.answers(5).size(), 5);
    QStringList paths;
    for (const HttpRequest &request : server->requests())
        paths.append(request.path);
    EXPECT_EQ(paths, (QStringList{"/3", "/4", "/5"}));
}

TEST_F(DevServerHealth, TheAnswerDoesNotDependOnHowTheBytesWereSplit)
{
    start();
    const QByteArray live = token();
    const QByteArray body = R"({"text":"привет","mode":"asIs"})";
    // Three requests back to back. The first is an authorized status GET. The second is a POST
    // whose body is sized by Content-Length and followed by a stray CRLF. The last asks the server
    // to close.
    const QByteArray requests = statusRequest("Bearer " + live) +
                                "POST /api/v1/process HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + live +
                                "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body + "\r\n" +
                                "GET /nowhere HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

    RawClient whole(server->port());
    whole.send(requests);
    const QList<QByteArray> expected = whole.answers(3);
    ASSERT_EQ(expected.size(), 3);

    // Each list gives the piece sizes handed to sendInPieces. The three answers must match, byte
    // for byte, those of the unsplit send.
    const QList<qsizetype> splits[] = {{1}, {2, 7}, {3, 1, 11}, {64}};
    for (const QList<qsizetype> &sizes : splits) {
        RawClient client(server->port());
        client.sendInPieces(requests, sizes);
        EXPECT_EQ(client.answers(3), expected) << "pieces of " << sizes.first();
    }
}

// Every descriptor the process may still open, taken until released.
class DescriptorHog {
public:
    // Lowers the soft limit to at most 4096, which bounds the loop. It then opens /dev/null until
    // open fails, holding every descriptor left.
    DescriptorHog()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_original);
        rlimit lowered = m_original;
        lowered.rlim_cur = std::min<rlim_t>(m_original.rlim_cur, 4096);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0;
             fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC))
            m_taken.push_back(fd);
    }
    // Closes everything taken, then restores the original limit, so later tests run with the
    // process's usual limit.
    ~DescriptorHog()
    {
        release();
        ::setrlimit(RLIMIT_NOFILE, &m_original);
    }
    // May be called before destruction. Clearing the vector keeps the destructor from closing the
    // same numbers again, which by then may belong to other files.
    void release()
    {
        for (const int fd : m_taken)
            ::close(fd);
        m_taken.clear();
    }

private:
    rlimit m_original{};
    std::vector<int> m_taken;
};

TEST_F(DevServerHealth, RunningOutOfDescriptorsPausesAcceptingAndResumesLater)
{
    DevServerLimits limits;
    // A 20 ms retry pause: fewer than 20 accept errors over the 200 ms drain shows the failures
    // are retried after a pause, not in a tight loop.
    limits.acceptRetry = std::chrono::milliseconds(20);
    start(limits);
    int acceptErrors = 0;
    // The server's QTcpServer is found as a child object so its acceptError signal can be counted.
    QTcpServer *tcp = server->findChild<QTcpServer *>();
    ASSERT_TRUE(tcp);
    QObject::connect(tcp, &QTcpServer::acceptError, tcp, [&] { ++acceptErrors; });

    // The client's socket exists and its connection waits in the backlog before the server had a turn.
    RawClient client(server->port());
    client.send(statusRequest("Bearer x"));
    // The hog is made after the client's socket, so the client already holds its descriptor and
    // only the server's accept finds none left.
    auto hog = std::make_unique<DescriptorHog>();
    ASSERT_TRUE(runUntil([&] { return acceptErrors > 0; }));
    drainEvents(200);
    EXPECT_LT(acceptErrors, 20) << "a failed accept is retried after a pause, not at once";
    EXPECT_EQ(client.answered(), 0);

    hog->release();
    // After the release, the paused accept must succeed on a later retry, with no new input from
    // the client.
    EXPECT_EQ(client.answers(1).size(), 1) << "accepting resumed";
}

TEST(ConsoleText, ControlCharactersNeverReachTheTerminal)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"/api/v1/app/status", "/api/v1/app/status"},
        {"/a\x1b[2J\x1b]0;title\x07", "/a[2J]0;title"},
        {"/line\r\nforged 200", "/lineforged 200"},
        {QStringLiteral("/del\u007f/c1\u009b31m/tab\t"), "/del/c131m/tab"},
        {QStringLiteral("/привет/😀"), QStringLiteral("/привет/😀")},
    };
    // printable drops C0 controls such as ESC, BEL, CR, LF and tab, as well as DEL and the C1
    // range. It keeps printable ASCII, Cyrillic letters and emoji.
    for (const auto &c : cases)
        EXPECT_EQ(printable(c.text), c.shown) << c.text.toStdString();
}

} // namespace
} // namespace quorvel::devserver
