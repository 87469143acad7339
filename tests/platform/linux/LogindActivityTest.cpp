#include "platform/linux/LogindActivity.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace quorvel::test {

// Stands in for logind: every Inhibit hands out the write end of a new pipe and keeps the read end,
// which reads end-of-file once every copy of the write end is closed, that is once the inhibitor is
// released.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override
    {
        for (const int fd : readEnds)
            ::close(fd);
    }

    bool isReleased(int index) const
    {
        pollfd p{readEnds[index], POLLIN, 0};
        if (::poll(&p, 1, 0) != 1)
            return false;
        char byte;
        return ::read(readEnds[index], &byte, 1) == 0;
    }

    QStringList calls;
    QList<int> readEnds;
    bool refuse = false;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        calls << QStringList{what, who, why, mode}.join('|');
        int ends[2];
        if (refuse || ::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        readEnds << ends[0];
        QDBusUnixFileDescriptor handed(ends[1]);
        ::close(ends[1]);
        return handed;
    }
};

namespace {

const QString service = QStringLiteral("org.quorvel.TestLogind");

class LogindActivityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(bus.isConnected()) << "runs on a private session bus (scripts/with-keyring)";
        ASSERT_TRUE(bus.registerService(service));
        ASSERT_TRUE(
            bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::ExportAllSlots));
    }
    void TearDown() override
    {
        QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        QDBusConnection::sessionBus().unregisterService(service);
    }

    // A connection of its own, so the call really travels through the bus.
    LogindActivity activity{QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client")),
                            service};
    FakeLogind logind;
};

TEST_F(LogindActivityTest, HoldsAnIdleInhibitorUntilTheActivityEnds)
{
    const ProcessActivity::Token token = activity.begin(QStringLiteral("Идёт диктовка"));
    ASSERT_NE(token, nullptr);
    ASSERT_TRUE(runUntil([&] { return !logind.readEnds.isEmpty(); }));
    EXPECT_EQ(logind.calls, QStringList{"idle|Quorvel|Идёт диктовка|block"});
    drainEvents();
    EXPECT_FALSE(logind.isReleased(0));
    activity.end(token);
    // Other copies go soon after: the answer's with its watcher, which the event loop deletes later,
    // and the service's once the bus's thread has sent it.
    EXPECT_TRUE(runUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return logind.isReleased(0);
    }));
}

TEST_F(LogindActivityTest, ActivityEndedBeforeTheAnswerReleasesItOnArrival)
{
    const ProcessActivity::Token token = activity.begin(QStringLiteral("Идёт диктовка"));
    activity.end(token);
    ASSERT_TRUE(runUntil([&] { return !logind.readEnds.isEmpty(); }));
    EXPECT_TRUE(runUntil([&] { return logind.isReleased(0); }));
}

TEST_F(LogindActivityTest, RefusedInhibitorIsHarmless)
{
    logind.refuse = true;
    const ProcessActivity::Token token = activity.begin(QStringLiteral("Идёт диктовка"));
    ASSERT_TRUE(runUntil([&] { return !logind.calls.isEmpty(); }));
    drainEvents();
    activity.end(token);
    activity.end(token);
}

} // namespace
} // namespace quorvel::test

#include "LogindActivityTest.moc"
