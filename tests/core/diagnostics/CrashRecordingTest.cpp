// Real processes that crash or hang leave a record that the next launch uploads.

#include "DiagnosticsFixture.h"

#include <QProcess>

#include <csignal>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Path of the helper program that crashes or hangs on command, given to the build as a macro.
const QString helperPath = QStringLiteral(QUORVEL_DIAGNOSTICS_HELPER);

// Returns the first entry of the named diagnostics list inside the upload's payload object.
QJsonObject firstEntry(const QJsonObject &upload, const QString &list)
{
    return upload.value("payload").toObject().value(list).toArray().first().toObject();
}

} // namespace

class CrashRecording : public DiagnosticsFixture {
protected:
    // The helper works in its spool folder, where a core file would land if one were written.
    void startHelper(const QString &mode, const QString &spool, const QStringList &more = {})
    {
        helper.setProgram(helperPath);
        // The helper receives the mode, the spool folder, and any extra arguments such as how to
        // crash.
        helper.setArguments(QStringList{mode, spool} + more);
        helper.setWorkingDirectory(spool);
        helper.start();
        ASSERT_TRUE(helper.waitForStarted());
        // The process id is kept so it can be compared with the processID recorded in the upload.
        helperID = helper.processId();
    }
    // runUntil processes events while waiting, which QProcess needs in order to notice that the
    // helper has ended.
    bool waitForHelperToEnd()
    {
        return runUntil([&] { return helper.state() == QProcess::NotRunning; });
    }

    QProcess helper;
    qint64 helperID = 0;
};

TEST_F(CrashRecording, AFatalSignalLeavesARecordThatTheNextLaunchUploads)
{
    const struct {
        const char *how;
        int signal;
    } cases[] = {
        {"SIGSEGV", SIGSEGV}, {"SIGBUS", SIGBUS},   {"SIGILL", SIGILL},
        {"SIGFPE", SIGFPE},   {"SIGABRT", SIGABRT}, {"overflow", SIGSEGV},
    };
    // For each case, the helper crashes into a fresh spool folder and must die of the signal
    // itself, so exit status is CrashExit and exit code is the signal number. A new CrashReporter
    // on the same folder then plays the next launch and must upload one crash record.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        server.clearRequests();
        // Uploads accumulate across cases, so the wait below is for one beyond the count taken
        // here.
        const qsizetype before = uploads().size();
        TemporaryFolder spool;
        startHelper(QStringLiteral("crash"), spool.path(), {QString::fromUtf8(c.how)});
        ASSERT_TRUE(waitForHelperToEnd());
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit) << "exit code " << helper.exitCode();
        EXPECT_EQ(helper.exitCode(), c.signal) << "died of the signal itself";

        CrashReporter reporter(std::make_unique<FileDiagnosticsSpool>(spool.path()),
                               QuorvelAPI(&network, {server.baseURL()}), quiet());
        reporter.start();
        ASSERT_TRUE(waitForUploads(before + 1));
        const QJsonObject upload = uploads().last();
        EXPECT_EQ(upload.value("kind").toString(), QStringLiteral("crash"));
        const QJsonObject payload = upload.value("payload").toObject();
        EXPECT_EQ(payload.value("appVersion").toString(), QStringLiteral("9.9-test"));
        EXPECT_EQ(payload.value("processID").toInteger(), helperID);
        EXPECT_GT(payload.value("date").toDouble(), 0.0);
        const QJsonObject crash = firstEntry(upload, "crashDiagnostics");
        EXPECT_EQ(crash.value("signal").toInt(), c.signal);
        // The "overflow" case dies of SIGSEGV, so its expected signal name is SIGSEGV rather than
        // its own label.
        EXPECT_EQ(crash.value("signalName").toString(), QString::fromUtf8(c.signal == SIGSEGV ? "SIGSEGV" : c.how));
        EXPECT_FALSE(crash.value("frames").toArray().isEmpty());
        // After the upload, the only file left is the new reporter's own record for its run; the
        // crashed run's record is gone.
        EXPECT_EQ(QDir(spool.path()).entryList(QDir::Files).size(), 1) << "only this launch's own file";
    }
}

TEST_F(CrashRecording, AHangThatNeverEndsIsUploadedByTheNextLaunch)
{
    startHelper(QStringLiteral("hang"), folder.path());
    // Waiting for a .hang file ensures the helper has recorded its hang before being killed, so
    // the record never gets an end.
    ASSERT_TRUE(runUntil([&] { return !QDir(folder.path()).entryList({"*.hang"}, QDir::Files).isEmpty(); }));
    helper.kill();
    ASSERT_TRUE(waitForHelperToEnd());

    const auto reporter = makeReporter();
    reporter->start();
    ASSERT_TRUE(waitForUploads(1));
    EXPECT_EQ(kinds(), QStringList{"hang"});
    const QJsonObject hang = firstEntry(uploads().first(), "hangDiagnostics");
    // The record comes from a process killed mid-hang, so it must be uploaded as not ended.
    EXPECT_FALSE(hang.value("ended").toBool());
    EXPECT_GE(hang.value("durationSeconds").toDouble(), 0.05);
}
