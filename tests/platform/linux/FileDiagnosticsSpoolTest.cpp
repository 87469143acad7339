/*
 * Tests FileDiagnosticsSpool, which keeps crash and hang records as files in a folder. An opened
 * session claims an empty "<session>.crash" file and removes it when it ends normally; once
 * written to, the file outlives the session and is a pending record for the next run.
 * pendingRecords lists the records of other sessions in a fixed order and deletes empty crash
 * files, and take reads one record within a size limit and removes it either way. Further tests
 * pin owner-only permissions, repair of an open folder, names starting with a colon and absolute
 * paths from a relative folder.
 */
#include "platform/linux/FileDiagnosticsSpool.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

void write(const QString &path, const QByteArray &contents)
{
    // An ASSERT in a void helper returns only from the helper, so the calling test goes on after a
    // failed write.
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
        // The crash file is named by the session id plus ".crash" inside the spool folder.
        crashFile = spoolFolder + u'/' + spool.session() + QStringLiteral(".crash");
        EXPECT_TRUE(QFile::exists(crashFile));
        EXPECT_EQ(QFileInfo(crashFile).size(), 0);
        // Neither group nor others may read the folder.
        EXPECT_EQ(QFileInfo(spoolFolder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

        // A second spool does not list the first session's live crash file, and does not delete it
        // although it is empty.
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
        // Two bytes written through the raw descriptor make the file non-empty, so it is kept at
        // the end and found by the next run.
        ASSERT_EQ(::write(spool.crashRecordDescriptor(), "{}", 2), 2);
    }
    FileDiagnosticsSpool next(folder.path());
    ASSERT_TRUE(next.open());
    EXPECT_EQ(names(next.pendingRecords()), QStringList{session + ".crash"});
}

TEST(FileDiagnosticsSpool, PendingRecordsComeOldestSessionFirstHangsBeforeTheCrash)
{
    TemporaryFolder folder;
    // Sessions sort numerically, not as text, since as text "200" would come before "31"; within a
    // session hangs sort by their number (9 before 10) and come before its crash. The .txt,
    // .claim, number-less and non-numeric hang names stay out of the list.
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
    // With a limit of 64, 64 bytes are read and 65 are not; an empty file gives nothing, and the
    // file is removed in every case.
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
    // A file that does not exist gives nothing.
    EXPECT_FALSE(spool.take(folder.file("missing"), 64));
}

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info {};
    // Keeps the permission bits only, dropping the file type; a failed stat gives -1, which
    // matches no expected mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(-1);
}

// Runs with the usual umask, under which a plain file would come out 0644.
class UsualUmask {
public:
    // A 022 umask would leave plain files at 0644, so any 0700 or 0600 seen must come from the
    // spool itself.
    UsualUmask() : m_previous(::umask(022)) {}
    ~UsualUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

TEST(FileDiagnosticsSpool, OnlyItsOwnerCanReadTheFolderAndTheRecords)
{
    const UsualUmask umask;
    TemporaryFolder folder;
    const QString parent = folder.file("data/Quorvel");
    const QString spoolFolder = parent + QStringLiteral("/diagnostics");
    FileDiagnosticsSpool spool(spoolFolder);
    ASSERT_TRUE(spool.open());
    // The hang record is written first and opened to others, so writeHangRecord must bring a
    // replaced file back to 0600, not just create new ones that way.
    const QString replaced = FileDiagnosticsSpool::hangRecordPath(spoolFolder, spool.session(), 2);
    ASSERT_TRUE(FileDiagnosticsSpool::writeRecord(replaced, "{}"));
    ASSERT_TRUE(QFile::setPermissions(replaced, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    const struct {
        const char *name;
        QString path;
        mode_t mode;
    } cases[] = {
        {"spool folder", spoolFolder, 0700},
        {"parent it created", parent, 0700},
        {"crash record", spoolFolder + u'/' + spool.session() + QStringLiteral(".crash"), 0600},
        {"new hang record", spool.writeHangRecord(1, "{}"), 0600},
        {"replaced hang record", spool.writeHangRecord(2, "{\"ended\":true}"), 0600},
    };
    for (const auto &c : cases)
        EXPECT_EQ(modeOf(c.path), c.mode) << c.name << " " << c.path.toStdString();
}

TEST(FileDiagnosticsSpool, AFolderLeftOpenToOthersIsClosedOnOpen)
{
    TemporaryFolder folder;
    const QString spoolFolder = folder.file("diagnostics");
    ASSERT_TRUE(QDir().mkpath(spoolFolder));
    // An existing folder at 0755 is tightened to 0700 by open().
    ASSERT_EQ(::chmod(QFile::encodeName(spoolFolder).constData(), 0755), 0);
    FileDiagnosticsSpool spool(spoolFolder);
    ASSERT_TRUE(spool.open());
    EXPECT_EQ(modeOf(spoolFolder), mode_t(0700));
}

TEST(FileDiagnosticsSpool, NamesStartingWithAColonAreOrdinaryFiles)
{
    // Qt reads a path that starts with ":" as one of its resources; the spool must never hand one out.
    TemporaryFolder folder;
    // Names starting with ":" are still records and are listed, in the usual hang-before-crash
    // order.
    for (const QString &name : {QStringLiteral(":7-100-0.crash"), QStringLiteral(":7-100-0.1.hang")})
        write(folder.path() + u'/' + name, "{\"x\":1}");
    FileDiagnosticsSpool spool(folder.path());
    const QStringList records = spool.pendingRecords();
    ASSERT_EQ(names(records), (QStringList{":7-100-0.1.hang", ":7-100-0.crash"}));
    for (const QString &record : records) {
        // The paths handed out must not start with ":", and take must read and remove the real
        // file.
        EXPECT_FALSE(record.startsWith(u':')) << record.toStdString();
        EXPECT_EQ(spool.take(record, 64), std::optional<QByteArray>("{\"x\":1}")) << record.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.path() + u'/' + QFileInfo(record).fileName()));
    }
}

TEST(FileDiagnosticsSpool, ARelativeFolderStillNamesRecordsAbsolutely)
{
    TemporaryFolder folder;
    write(folder.path() + QStringLiteral("/:7-100-0.crash"), "{}");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // The spool is built on "." without open(); the list is taken before the old working folder is
    // restored, and its paths stay valid afterwards only because they are absolute.
    const FileDiagnosticsSpool spool(QStringLiteral("."));
    const QStringList records = spool.pendingRecords();
    QDir::setCurrent(previous);
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(QFileInfo(records.first()).isAbsolute()) << records.first().toStdString();
}
