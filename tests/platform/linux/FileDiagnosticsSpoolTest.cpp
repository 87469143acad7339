#include "platform/linux/FileDiagnosticsSpool.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

void write(const QString &path, const QByteArray &contents)
{
    ASSERT_TRUE(FileDiagnosticsSpool::writeRecord(path, contents));
}

QStringList names(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths)
        result.append(QFileInfo(path).fileName());
    return result;
}

} // namespace

TEST(FileDiagnosticsSpool, ASessionClaimsAnEmptyLockedCrashFileAndRemovesItWhenDoneNormally)
{
    TemporaryFolder folder;
    const QString spoolFolder = folder.file("nested/diagnostics");
    QString crashFile;
    {
        FileDiagnosticsSpool spool(spoolFolder);
        ASSERT_TRUE(spool.open());
        crashFile = spoolFolder + u'/' + spool.session() + QStringLiteral(".crash");
        EXPECT_TRUE(QFile::exists(crashFile));
        EXPECT_EQ(QFileInfo(crashFile).size(), 0);
        EXPECT_EQ(QFileInfo(spoolFolder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

        FileDiagnosticsSpool other(spoolFolder);
        ASSERT_TRUE(other.open());
        EXPECT_TRUE(other.pendingRecords().isEmpty()) << "a live session's file is not a record";
        EXPECT_TRUE(QFile::exists(crashFile));
    }
    EXPECT_FALSE(QFile::exists(crashFile));
}

TEST(FileDiagnosticsSpool, AWrittenCrashRecordOutlivesItsSession)
{
    TemporaryFolder folder;
    QString session;
    {
        FileDiagnosticsSpool spool(folder.path());
        ASSERT_TRUE(spool.open());
        session = spool.session();
        ASSERT_EQ(::write(spool.crashRecordDescriptor(), "{}", 2), 2);
    }
    FileDiagnosticsSpool next(folder.path());
    ASSERT_TRUE(next.open());
    EXPECT_EQ(names(next.pendingRecords()), QStringList{session + ".crash"});
}

TEST(FileDiagnosticsSpool, PendingRecordsComeOldestSessionFirstHangsBeforeTheCrash)
{
    TemporaryFolder folder;
    const QStringList files = {"200-5000.crash", "200-5000.10.hang", "200-5000.9.hang", "31-4000.1.hang",
                               "99-4500.crash",  "12-100.crash",     "notes.txt",       "5-1.crash.claim",
                               "6-2.hang",       "6-2.x.hang"};
    for (const QString &name : files)
        write(folder.file(name), name == "12-100.crash" ? QByteArray() : QByteArray("{}"));

    FileDiagnosticsSpool spool(folder.path());
    EXPECT_EQ(names(spool.pendingRecords()), (QStringList{"31-4000.1.hang", "99-4500.crash", "200-5000.9.hang",
                                                          "200-5000.10.hang", "200-5000.crash"}));
    EXPECT_FALSE(QFile::exists(folder.file("12-100.crash"))) << "the empty file of a run that ended normally";
    EXPECT_TRUE(QFile::exists(folder.file("notes.txt")));
}

TEST(FileDiagnosticsSpool, TakeReadsARecordAndAlwaysRemovesIt)
{
    TemporaryFolder folder;
    FileDiagnosticsSpool spool(folder.path());
    const struct {
        const char *name;
        QByteArray contents;
        bool readable;
    } cases[] = {
        {"record", "{\"hangDiagnostics\":[]}", true},
        {"empty", QByteArray(), false},
        {"too large", QByteArray(65, 'x'), false},
        {"largest allowed", QByteArray(64, 'x'), true},
    };
    for (const auto &c : cases) {
        const QString path = folder.file(QString::fromUtf8(c.name));
        write(path, c.contents);
        const std::optional<QByteArray> taken = spool.take(path, 64);
        EXPECT_EQ(taken.has_value(), c.readable) << c.name;
        if (taken) {
            EXPECT_EQ(*taken, c.contents) << c.name;
        }
        EXPECT_FALSE(QFile::exists(path)) << c.name;
    }
    EXPECT_FALSE(spool.take(folder.file("missing"), 64));
}
