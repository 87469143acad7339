#include "QuorvelProgram.h"

#include "BuildConfig.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <functional>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using test::ProgramHome;
using test::QuorvelProgram;

// No backend listens there: the program starts signed out (no keyring on the test's bus either).
const QString nowhere = QStringLiteral("http://127.0.0.1:9/");

QString lockFile(const ProgramHome &home)
{
    return QDir(home.runtime()).filePath(QString::fromUtf8(build::bundleIdentifier) + QStringLiteral(".lock"));
}

// Runs xdotool with those arguments; true when it succeeded.
bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Puts the program's panel away as the user does, with the panel key (Alt+Shift+R).
bool hidePanel(QuorvelProgram &program)
{
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+shift+r")});
    return test::runUntil([&] { return program.visibleWindows().isEmpty(); }, 10s);
}

TEST(SingleInstance, SecondLaunchShowsTheFirstOnesPanelAndExitsWithoutReadingTheHistory)
{
    ProgramHome home;
    QuorvelProgram first(home, nowhere);
    // Once the signed-out start has opened the settings, nothing shows the panel by itself any more.
    ASSERT_TRUE(test::runUntil([&] { return first.outputContains("Start-up: signed out, showing the settings"); }, 20s))
        << first.output().toStdString();
    ASSERT_TRUE(test::runUntil([&] { return !first.visibleWindows().isEmpty(); }, 20s))
        << "a signed-out start shows the panel: " << first.output().toStdString();
    ASSERT_TRUE(hidePanel(first)) << first.output().toStdString();

    // A history only a reader would notice: a second launch that loaded it would back it up.
    QFile history(home.historyFile());
    ASSERT_TRUE(history.open(QIODevice::WriteOnly | QIODevice::Truncate));
    history.write("not a history");
    history.close();

    QuorvelProgram second(home, nowhere);
    ASSERT_TRUE(second.waitForEnd(20s)) << second.output().toStdString();
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0) << second.output().toStdString();
    EXPECT_TRUE(test::runUntil([&] { return !first.visibleWindows().isEmpty(); }, 10s))
        << "the first shows its panel again";
    EXPECT_EQ(first.process().state(), QProcess::Running);
    const QStringList backups = QDir(home.dataFolder()).entryList({QStringLiteral("history-broken*")}, QDir::Files);
    EXPECT_TRUE(backups.isEmpty()) << backups.join(u' ').toStdString();
}

// The number of a process that has ended: the lock of a crashed instance names such a one.
qint64 endedProcess()
{
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    if (!gone.waitForStarted(5000))
        return -1;
    const qint64 pid = gone.processId();
    gone.waitForFinished(5000);
    return pid;
}

// A lock file that no running Quorvel holds, as a crash, a full disk or a stray write leaves it.
struct StaleLockCase {
    const char *name;
    std::function<QByteArray()> contents;
};

void PrintTo(const StaleLockCase &c, std::ostream *os)
{
    *os << c.name;
}

class StaleLock : public ::testing::TestWithParam<StaleLockCase> {};

TEST_P(StaleLock, DoesNotBlockTheStart)
{
    ProgramHome home;
    const QByteArray contents = GetParam().contents();
    ASSERT_FALSE(contents.startsWith("-1\n")) << "no ended process to name";
    QFile lock(lockFile(home));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(contents);
    lock.close();

    QuorvelProgram program(home, nowhere);
    ASSERT_TRUE(test::runUntil([&] { return !program.visibleWindows().isEmpty(); }, 20s))
        << program.output().toStdString();
    EXPECT_EQ(program.process().state(), QProcess::Running);
}

const QByteArray host = QSysInfo::machineHostName().toUtf8();

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleLock,
    ::testing::Values(StaleLockCase{"process_gone",
                                    [] { return QByteArray::number(endedProcess()) + "\nquorvel\n" + host + "\n"; }},
                      StaleLockCase{"garbage", [] { return QByteArray("\x7f\x01not a lock at all\n\n"); }},
                      StaleLockCase{"process_0", [] { return "0\nquorvel\n" + host + "\n"; }},
                      StaleLockCase{"empty", [] { return QByteArray(); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SingleInstance, SigtermEndsTheProgramNormally)
{
    ProgramHome home;
    QuorvelProgram program(home, nowhere);
    ASSERT_TRUE(test::runUntil([&] { return !program.visibleWindows().isEmpty(); }, 20s));
    program.terminate();
    ASSERT_TRUE(program.waitForEnd(10s));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(program.outputContains("Quit: signal 15")) << program.output().toStdString();
}

} // namespace
} // namespace quorvel
