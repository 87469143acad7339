/*
 * Exercises HistoryStore on a real folder. Loading reads what it can, copies a damaged file to a
 * backup named from the fixed clock, reports a HistoryProblem, and never writes the file; only a
 * change does. Each change is appended to history.journal before its save is posted to a
 * HistorySaveQueue. HeldSaveQueue lets a test run saves one at a time or never, so a reopen must
 * rebuild the list from the journal. Failing disks are imitated by a folder in the file's place, a
 * file-size limit and an append-only flag.
 */
#include "core/history/HistoryStore.h"
#include "base/JsonFormat.h"
#include "core/history/HistoryCodec.h"
#include "support/EventLoop.h"
#include "support/FileModes.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace quorvel;

namespace {

// A record as another writer might have stored it: only the required keys, plus `extra` members.
QByteArray record(const char *id, const char *extra = "")
{
    // Every record gets the same date and a text that holds its identifier.
    return QByteArray(R"({"id":")") + id + R"(","date":700000000.5,"text":"текст )" + id + R"(")" + extra + "}";
}

const char *idA = "A0000000-0000-0000-0000-000000000001";
const char *idB = "B0000000-0000-0000-0000-000000000002";
const char *idC = "C0000000-0000-0000-0000-000000000003";

// Holds the saves until the test runs them, on the test's thread.
class HeldSaveQueue final : public HistorySaveQueue {
public:
    void post(std::function<void()> job, std::function<void()> done) override
    {
        // Only stores the pair; nothing runs until a test calls runNext.
        m_jobs->push_back({std::move(job), std::move(done)});
    }
    // Runs the oldest held save and reports it back.
    static void runNext(std::deque<std::pair<std::function<void()>, std::function<void()>>> &jobs)
    {
        // Taken out of the queue before it runs, so the queue already reflects it while job and
        // done run.
        auto [job, done] = std::move(jobs.front());
        jobs.pop_front();
        job();
        done();
    }
    // Shared, so the test can still reach the saves after the store owns the queue.
    std::shared_ptr<std::deque<std::pair<std::function<void()>, std::function<void()>>>> m_jobs =
        std::make_shared<std::deque<std::pair<std::function<void()>, std::function<void()>>>>();
};

QStringList idsOf(const QList<Transcript> &items)
{
    QStringList ids;
    for (const Transcript &transcript : items)
        ids << json::uuidString(transcript.id);
    return ids;
}

class HistoryStoreTest : public ::testing::Test {
protected:
    // The name the fixed clock gives a first backup attempt.
    const QString backupName = QStringLiteral("history-broken-2025-03-07-094512.json");

    // Two levels below the temporary folder, so the store has to create both; the mode test checks
    // each of them.
    QString folder() const { return m_temporary.file(QStringLiteral("data/Quorvel")); }
    QString path(const QString &name = QStringLiteral("history.json")) const { return QDir(folder()).filePath(name); }

    // Uses the store's own queue; the tests read the file right after a change, which relies on
    // the save having finished by the time the call returns.
    std::unique_ptr<HistoryStore> open() { return std::make_unique<HistoryStore>(folder(), clock); }
    // A store whose saves wait until the test runs them (`held`).
    std::unique_ptr<HistoryStore> openHeld()
    {
        auto queue = std::make_unique<HeldSaveQueue>();
        // The test keeps the deque so it can run the store's saves itself.
        held = queue->m_jobs;
        return std::make_unique<HistoryStore>(folder(), clock, std::move(queue));
    }
    void runNextSave() { HeldSaveQueue::runNext(*held); }
    std::shared_ptr<std::deque<std::pair<std::function<void()>, std::function<void()>>>> held;

    void write(const QByteArray &bytes, const QString &name = QStringLiteral("history.json"))
    {
        QDir().mkpath(folder());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray read(const QString &name = QStringLiteral("history.json")) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList backups() const
    {
        // Sorted by name, so a first backup comes before a -2 one.
        return QDir(folder()).entryList({QStringLiteral("history-broken-*")}, QDir::Files, QDir::Name);
    }

    // Stands in for a history file that exists but cannot be read (or replaced), even by root.
    void turnHistoryIntoFolder()
    {
        // With a folder at the file's path, reading the file fails, and so does replacing it.
        QFile::remove(path());
        ASSERT_TRUE(QDir().mkpath(path()));
    }
    void turnHistoryBackIntoFile(const QByteArray &bytes)
    {
        ASSERT_TRUE(QDir(path()).removeRecursively());
        write(bytes);
    }

    // The clock stands still until a test advances it, so record dates and backup names are known
    // in advance.
    ManualClock clock{QDateTime(QDate(2025, 3, 7), QTime(9, 45, 12), Qt::LocalTime)};

private:
    test::TemporaryFolder m_temporary;
};

} // namespace

TEST_F(HistoryStoreTest, ReadsWhatItCanOfEachFileAndBacksUpTheRest)
{
    struct Case {
        const char *name;
        QByteArray content;
        QStringList expectedIDs;
        bool damaged;
    };
    // Any record that cannot be read marks the load damaged and leads to a backup of the original
    // bytes; the readable records are still kept.
    const Case cases[] = {
        {"empty array", "[]", {}, false},
        {"not JSON", "это не JSON", {}, true},
        {"an object, not an array", R"({"items":[]})", {}, true},
        {"three records, one without text",
         "[" + record(idA) + "," + R"({"id":"B0000000-0000-0000-0000-000000000002","date":1})" + "," + record(idC) +
             "]",
         {idA, idC},
         true},
        {"a date as a string",
         "[" + record(idA) + "," + R"({"id":"B0000000-0000-0000-0000-000000000002","date":"2025","text":"t"})" + "]",
         {idA},
         true},
        {"a version without text",
         "[" + record(idA, R"(,"versions":[{"id":"B0000000-0000-0000-0000-000000000002","date":1}])") + "," +
             record(idB) + "]",
         {idB},
         true},
        {"a version whose mode is a number",
         "[" +
             record(idA,
                    R"(,"versions":[{"id":"B0000000-0000-0000-0000-000000000002","date":1,"text":"v","mode":3}])") +
             "]",
         {},
         true},
        {"a selected version that is not a UUID",
         "[" + record(idA, R"(,"selectedVersionID":"latest")") + "," + record(idB) + "]",
         {idB},
         true},
        {"a duration as a string", "[" + record(idA, R"(,"duration":"3s")") + "]", {}, true},
        {"records without optional keys", "[" + record(idA) + "," + record(idB) + "]", {idA, idB}, false},
        // Other members are ignored: the record reads, nothing is reported, the next save keeps it.
        {"a 30-digit integer in a member no one reads",
         "[" + record(idA) + "," + record(idB, R"(,"size":123456789012345678901234567890)") + "," + record(idC) + "]",
         {idA, idB, idC},
         false},
        {"a byte-order mark before the array",
         "\xEF\xBB\xBF[" + record(idA) + "," + record(idB) + "]",
         {idA, idB},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so earlier backups cannot take the name.
        QDir(folder()).removeRecursively();
        write(c.content);

        auto store = open();
        EXPECT_EQ(idsOf(store->items()), c.expectedIDs);
        if (c.damaged) {
            EXPECT_EQ(store->problem(), HistoryProblem::partlyRead(backupName));
            EXPECT_EQ(backups(), QStringList{backupName});
            EXPECT_EQ(read(backupName), c.content);
        } else {
            EXPECT_EQ(store->problem(), std::nullopt);
            EXPECT_TRUE(backups().isEmpty());
        }
        EXPECT_EQ(read(), c.content) << "loading never touches the file";

        // The first addition writes the readable records after the new one; the backup stays as it was.
        store->add(QStringLiteral("новая"), 1.5, false);
        const DecodedHistory saved = decodeHistory(read());
        EXPECT_FALSE(saved.damaged);
        EXPECT_EQ(saved.items, store->items());
        EXPECT_EQ(saved.items.size(), c.expectedIDs.size() + 1);
        if (c.damaged) {
            EXPECT_EQ(read(backupName), c.content);
        }
    }
}

TEST_F(HistoryStoreTest, WritesARecordWithoutOptionalKeysBackWithTheirDefaults)
{
    write("[" + record(idA) + "]");
    auto store = open();
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items()[0].versions, QList<Version>{});
    EXPECT_EQ(store->items()[0].selectedVersionID, std::nullopt);
    EXPECT_EQ(store->items()[0].duration, std::nullopt);
    EXPECT_FALSE(store->items()[0].cancelled);

    // Deleting an unknown identifier changes no record but still rewrites the file, so it works as
    // a bare save.
    store->deleteTranscript(QUuid::createUuid());
    // The defaults for versions and cancelled are written out, while an absent duration and
    // selectedVersionID stay left out.
    EXPECT_EQ(read(),
              QByteArray(R"([{"id":"A0000000-0000-0000-0000-000000000001","date":700000000.5,)"
                         R"("text":"текст A0000000-0000-0000-0000-000000000001","versions":[],"cancelled":false}])"));
}

TEST_F(HistoryStoreTest, ALoadAndASaveKeepEveryByte)
{
    auto first = open();
    // 0.1 + 0.2 checks that the duration keeps all of its digits. The clock's advance gives the
    // second record a later date with a fraction.
    first->add(QStringLiteral("первая"), 0.1 + 0.2, false);
    clock.advance(std::chrono::milliseconds(1234));
    const Transcript second = first->add(QStringLiteral("вторая\n\"цитата\""), std::nullopt, true);
    first->addVersion(Version{QUuid::createUuid(), Timestamp{789012345.678901}, QStringLiteral("cleanup"), std::nullopt,
                              QStringLiteral("Вторая.")},
                      second.id);
    const QByteArray saved = read();

    auto reopened = open();
    EXPECT_EQ(reopened->items(), first->items());
    // The forced save must reproduce the file byte for byte.
    reopened->deleteTranscript(QUuid::createUuid());
    EXPECT_EQ(read(), saved);
}

TEST_F(HistoryStoreTest, ReadsALongFileWholeAndTrimsOnlyOnAdd)
{
    QList<Transcript> longHistory;
    // 150 records, dated 1000 down to 851, each with its index as duration.
    for (int i = 0; i < 150; ++i)
        longHistory.append(
            Transcript{QUuid::createUuid(), Timestamp{1000.0 - i}, QString::number(i), i, {}, std::nullopt, false});
    write(*encodeHistory(longHistory));

    auto store = open();
    EXPECT_EQ(store->items(), longHistory);
    // Selecting a version is a change that saves without trimming.
    store->selectVersion(std::nullopt, longHistory[149].id);
    EXPECT_EQ(decodeHistory(read()).items.size(), 150) << "only an addition trims";

    const Transcript added = store->add(QStringLiteral("новая"), std::nullopt, false);
    // One new record plus the 99 newest old ones, so maximumCount has to be 100.
    ASSERT_EQ(store->items().size(), HistoryStore::maximumCount);
    EXPECT_EQ(store->items().front(), added);
    EXPECT_EQ(store->items().mid(1), longHistory.mid(0, 99));
    EXPECT_EQ(decodeHistory(read()).items, store->items());
}

TEST_F(HistoryStoreTest, MissingFileGivesAnEmptyHistoryAndIsWrittenOnlyByAChange)
{
    auto store = open();
    // Opening creates the folder but not the file.
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_EQ(store->problem(), std::nullopt);
    EXPECT_TRUE(QDir(folder()).exists());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(store->fileURL(), path());
}

TEST_F(HistoryStoreTest, Operations)
{
    auto store = open();
    // Six changes follow: two adds, two addVersions and two selectVersions.
    QSignalSpy itemsChanged(store.get(), &HistoryStore::itemsChanged);
    const Transcript older = store->add(QStringLiteral("раз"), 2.0, false);
    clock.advance(std::chrono::seconds(5));
    // The text is kept untrimmed, an infinite duration becomes nullopt, and the cancelled flag is
    // kept.
    const Transcript newer = store->add(QStringLiteral("  два  "), std::numeric_limits<double>::infinity(), true);
    EXPECT_EQ(idsOf(store->items()), idsOf({newer, older}));
    EXPECT_EQ(newer.text, QStringLiteral("  два  "));
    EXPECT_EQ(newer.duration, std::nullopt) << "a non-finite duration is kept as not measured";
    EXPECT_TRUE(newer.cancelled);
    EXPECT_EQ(newer.date, clock.timestamp());

    const Version first{QUuid::createUuid(), clock.timestamp(), QStringLiteral("prompt"), std::nullopt,
                        QStringLiteral("A")};
    const Version second{QUuid::createUuid(), clock.timestamp(), std::nullopt, std::nullopt, QStringLiteral("B")};
    store->addVersion(first, older.id);
    // The second version has no mode; adding a version also selects it.
    const std::optional<Transcript> updated = store->addVersion(second, older.id);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->versions, (QList<Version>{first, second}));
    EXPECT_EQ(updated->selectedVersionID, second.id);

    const std::optional<Transcript> source = store->selectVersion(std::nullopt, older.id);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->selectedVersionID, std::nullopt);
    // Any identifier can be selected, even one that no version has.
    EXPECT_EQ(store->selectVersion(QUuid::createUuid(), older.id)->versions.size(), 2)
        << "the identifier is not checked";
    EXPECT_EQ(decodeHistory(read()).items, store->items());
    EXPECT_EQ(itemsChanged.count(), 6);

    // Unknown records are not errors; only deleting rewrites the file regardless.
    QFile::remove(path());
    EXPECT_EQ(store->addVersion(first, QUuid::createUuid()), std::nullopt);
    EXPECT_EQ(store->selectVersion(std::nullopt, QUuid::createUuid()), std::nullopt);
    EXPECT_FALSE(QFile::exists(path()));
    store->deleteTranscript(QUuid::createUuid());
    EXPECT_EQ(decodeHistory(read()).items.size(), 2);
    EXPECT_EQ(itemsChanged.count(), 6);

    // The deleted record is the only one whose removal signals, so the count becomes 7.
    store->deleteTranscript(newer.id);
    EXPECT_EQ(idsOf(store->items()), idsOf({*updated}));
    EXPECT_EQ(itemsChanged.count(), 7);
}

TEST_F(HistoryStoreTest, WithoutAFolderKeepsRecordsInMemoryOnly)
{
    // With no folder, there is nothing to read or write, so no problem can arise.
    HistoryStore store(std::nullopt, clock);
    store.add(QStringLiteral("только в памяти"), std::nullopt, false);
    EXPECT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.fileURL(), std::nullopt);
    EXPECT_EQ(store.problem(), std::nullopt);
}

TEST_F(HistoryStoreTest, ATakenBackupNameFailsTheLoadsBackupAndTheFirstSaveTakesTheNextName)
{
    // The first record reads, and the second has only a non-UUID id.
    const QByteArray damaged = "[" + record(idA) + R"(,{"id":"broken"}])";
    write(damaged);
    // The backup name the clock gives is already taken, so the load cannot make its backup.
    write("an older backup", backupName);

    auto store = open();
    EXPECT_EQ(idsOf(store->items()), QStringList{idA});
    ASSERT_TRUE(store->problem());
    EXPECT_EQ(store->problem()->kind(), HistoryProblem::Kind::backupFailed);
    EXPECT_FALSE(store->problem()->detail().isEmpty());
    EXPECT_EQ(read(backupName), "an older backup");

    // The file still holds a record nobody has a copy of: it is copied before it is overwritten.
    QSignalSpy problemChanged(store.get(), &HistoryStore::problemChanged);
    store->add(QStringLiteral("новая"), std::nullopt, false);
    // The second attempt at the same time gets a -2 suffix.
    const QString nextName = QStringLiteral("history-broken-2025-03-07-094512-2.json");
    EXPECT_EQ(read(nextName), damaged);
    EXPECT_EQ(read(backupName), "an older backup");
    EXPECT_EQ(store->problem(), HistoryProblem::partlyRead(nextName));
    // The problem goes from backupFailed to partlyRead in one step, with a single signal.
    EXPECT_EQ(problemChanged.count(), 1);
    EXPECT_EQ(decodeHistory(read()).items, store->items());

    // Once copied, later saves overwrite the file without another backup.
    store->add(QStringLiteral("ещё"), std::nullopt, false);
    // The older backup plus the -2 copy; nothing new was copied.
    EXPECT_EQ(backups().size(), 2);
}

TEST_F(HistoryStoreTest, AnUnreadableFileIsNeverOverwrittenBeforeItIsCopied)
{
    // Before opening, so the load itself meets the unreadable file.
    turnHistoryIntoFolder();
    auto store = open();
    ASSERT_TRUE(store->problem());
    EXPECT_EQ(store->problem()->kind(), HistoryProblem::Kind::unreadable);
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(backups().isEmpty());

    // While no copy can be made, new records stay in memory and the file is left alone.
    store->add(QStringLiteral("первая"), std::nullopt, false);
    store->add(QStringLiteral("вторая"), std::nullopt, false);
    EXPECT_EQ(store->items().size(), 2);
    ASSERT_TRUE(store->problem());
    EXPECT_EQ(store->problem()->kind(), HistoryProblem::Kind::saveFailed);
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_TRUE(backups().isEmpty());

    // The file becomes readable again: its bytes are copied first, then it holds what is in memory.
    const QByteArray earlier = "[" + record(idA) + "]";
    // Now readable but never read by the store, so its bytes must be copied before the first save
    // may replace them.
    turnHistoryBackIntoFile(earlier);
    store->add(QStringLiteral("третья"), std::nullopt, false);
    EXPECT_EQ(backups(), QStringList{backupName});
    EXPECT_EQ(read(backupName), earlier);
    // The copy turns the problem into partlyRead naming it, even though the store never loaded
    // this record.
    EXPECT_EQ(store->problem(), HistoryProblem::partlyRead(backupName));
    EXPECT_EQ(decodeHistory(read()).items, store->items());
    // idA's record stays out of memory; only the three adds are there.
    EXPECT_EQ(store->items().size(), 3);
}

TEST_F(HistoryStoreTest, ASaveFailureIsClearedByTheNextSuccessAndTheFilesOwnProblemStays)
{
    // The 7 is not an object, so the load is damaged and the backup is made at once.
    write("[" + record(idA) + ",7]");
    auto store = open();
    EXPECT_EQ(store->problem(), HistoryProblem::partlyRead(backupName));

    store->add(QStringLiteral("сохранена"), std::nullopt, false);
    EXPECT_EQ(store->problem(), HistoryProblem::partlyRead(backupName)) << "a successful save leaves it";

    turnHistoryIntoFolder();
    // A folder in the file's place makes this save fail while the change stays in memory.
    store->add(QStringLiteral("не сохранена"), std::nullopt, false);
    ASSERT_TRUE(store->problem());
    EXPECT_EQ(store->problem()->kind(), HistoryProblem::Kind::saveFailed);
    EXPECT_EQ(store->items().size(), 3) << "the change stays in memory";

    // With the folder gone there is no file to copy; the earlier bytes already have their backup,
    // so the next save writes directly.
    ASSERT_TRUE(QDir(path()).removeRecursively());
    store->deleteTranscript(QUuid::createUuid());
    // Once a save succeeds again, the saveFailed problem gives way to the load's partlyRead.
    EXPECT_EQ(store->problem(), HistoryProblem::partlyRead(backupName));
    EXPECT_EQ(decodeHistory(read()).items, store->items());
    EXPECT_EQ(backups(), QStringList{backupName});
}

TEST_F(HistoryStoreTest, TheFileItsBackupsAndTheirFoldersAreTheUsersAlone)
{
    // With umask 022, ordinary creation would give 0644 files and 0755 folders, so 0600 and 0700
    // can only come from the store.
    const test::ScopedUmask usual(022);
    auto store = open();
    store->add(QStringLiteral("личное"), 1.0, false);
    EXPECT_EQ(test::modeOf(path()), 0600);
    EXPECT_EQ(test::modeOf(folder()), 0700);
    // The parent data folder, created by the store as well, gets 0700 too.
    EXPECT_EQ(test::modeOf(QFileInfo(folder()).path()), 0700);

    // A file left readable by others (by an earlier version, or by hand) is narrowed by the next save.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    store->add(QStringLiteral("ещё"), 1.0, false);
    EXPECT_EQ(test::modeOf(path()), 0600);

    // The load's backup, and the copy a save makes of a file that could not be read whole.
    write("не JSON");
    store = open();
    ASSERT_EQ(backups(), QStringList{backupName});
    EXPECT_EQ(test::modeOf(path(backupName)), 0600);
    // The clock has not moved and the first name is taken, so the load's backup fails; the save
    // after it copies the file under the -2 name.
    write("снова не JSON");
    store = open();
    ASSERT_EQ(store->problem()->kind(), HistoryProblem::Kind::backupFailed);
    store->add(QStringLiteral("новая"), 1.0, false);
    ASSERT_EQ(backups().size(), 2);
    for (const QString &backup : backups())
        EXPECT_EQ(test::modeOf(path(backup)), 0600) << backup.toStdString();
}

TEST(HistoryFile, BackupNamesUseTheLocalTimeWithoutSeparatorsInTheTime)
{
    struct Case {
        QDateTime now;
        int attempt;
        QString expected;
    };
    const Case cases[] = {
        {QDateTime(QDate(2025, 3, 7), QTime(9, 45, 12), Qt::LocalTime), 1, "history-broken-2025-03-07-094512.json"},
        {QDateTime(QDate(2025, 12, 31), QTime(23, 5, 9), Qt::LocalTime), 3, "history-broken-2025-12-31-230509-3.json"},
        {QDateTime(QDate(10000, 1, 2), QTime(0, 0, 0), Qt::LocalTime), 1, "history-broken-10000-01-02-000000.json"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HistoryFile::backupName(c.now, c.attempt), c.expected);
}

TEST(HistoryProblem, Messages)
{
    EXPECT_EQ(HistoryProblem::unreadable("нет доступа").message(), "Не удалось прочитать историю: нет доступа");
    EXPECT_EQ(HistoryProblem::partlyRead("history-broken-2025-03-07-094512.json").message(),
              "Часть истории не прочиталась — исходный файл сохранён в history-broken-2025-03-07-094512.json.");
    EXPECT_EQ(HistoryProblem::backupFailed("File exists").message(),
              "Часть истории не прочиталась, и резервную копию сделать не удалось: File exists");
    EXPECT_EQ(HistoryProblem::saveFailed("диск полон").message(), "Не удалось сохранить историю: диск полон");
}

TEST(HistoryStoreFolder, DevelopmentBuildsKeepTheirOwnHistory)
{
    // A development build gets a folder of its own, apart from that of a release build.
    EXPECT_TRUE(HistoryStore::standardFolder(false).endsWith("/Quorvel"));
    EXPECT_TRUE(HistoryStore::standardFolder(true).endsWith("/Quorvel Dev"));
}

TEST_F(HistoryStoreTest, AChangeIsInTheJournalBeforeItsSaveRunsAndTheNextLoadKeepsIt)
{
    write("[" + record(idA) + "]");
    const QByteArray before = read();
    // Saves wait in held, so the file keeps its old bytes while the journal takes each change.
    auto store = openHeld();
    const Transcript added = store->add(QStringLiteral("до вставки"), 1.5, false);
    const std::optional<Transcript> selected = store->selectVersion(QUuid::createUuid(), added.id);
    store->deleteTranscript(QUuid::fromString(QLatin1String(idA)));
    EXPECT_EQ(read(), before) << "the file waits for its save";
    EXPECT_TRUE(store->isSaving());

    // The program ends here, as killed: its saves never run. The next start reads the journal back.
    const QList<Transcript> expected = store->items();
    // Destroying the store with its saves still queued stands for a killed process.
    store.reset();
    auto reloaded = open();
    EXPECT_EQ(reloaded->items(), expected);
    // The selection survived, and idA's deletion held, leaving a single record.
    EXPECT_EQ(reloaded->items(), QList<Transcript>{*selected});
    EXPECT_EQ(reloaded->problem(), std::nullopt);
    // Folded in, it is saved at once and the journal is emptied.
    EXPECT_EQ(decodeHistory(read()).items, expected);
    EXPECT_TRUE(read(QStringLiteral("history.journal")).isEmpty());
}

TEST_F(HistoryStoreTest, SavesRunInOrderTheNewestWinsAndTheJournalGoesOnlyWithTheNewestOnDisk)
{
    auto store = openHeld();
    const Transcript first = store->add(QStringLiteral("первая"), std::nullopt, false);
    store->add(QStringLiteral("вторая"), std::nullopt, false);
    // Each add posts a save of its own.
    ASSERT_EQ(held->size(), 2u);

    // The older save is overtaken by the newer one, queued behind it: it writes nothing.
    runNextSave();
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(read(QStringLiteral("history.journal")).isEmpty());

    // A change made while a save runs stays in the journal after that save.
    auto job = std::move(held->front());
    held->pop_front();
    job.first();
    store->deleteTranscript(first.id);
    job.second();
    // The file holds the two records as they were when job ran; the delete is only in the journal.
    EXPECT_EQ(decodeHistory(read()).items.size(), 2);
    EXPECT_TRUE(read(QStringLiteral("history.journal")).endsWith(HistoryJournal::deleteLine(first.id)));
    // Loading now, file plus journal, gives the store's current list.
    EXPECT_EQ(HistoryStore(folder(), clock).items(), store->items()) << "a crash now keeps the delete";

    runNextSave();
    EXPECT_EQ(decodeHistory(read()).items, store->items());
    // The journal is emptied only once the newest state has reached the file.
    EXPECT_TRUE(read(QStringLiteral("history.journal")).isEmpty());
    EXPECT_FALSE(store->isSaving());
}

TEST_F(HistoryStoreTest, AFailedSaveKeepsTheJournal)
{
    auto store = open();
    turnHistoryIntoFolder();
    store->add(QStringLiteral("не сохранена"), std::nullopt, false);
    ASSERT_TRUE(store->problem());
    EXPECT_EQ(store->problem()->kind(), HistoryProblem::Kind::saveFailed);
    // The journal keeps the change that the file could not take.
    EXPECT_FALSE(read(QStringLiteral("history.journal")).isEmpty());
}

TEST_F(HistoryStoreTest, OnAWorkerThreadTheOperationReturnsBeforeTheSaveAndTheSaveReportsBack)
{
    // Saves run on a worker thread and report back through the event loop, which runUntil turns.
    auto store = std::make_unique<HistoryStore>(folder(), clock, std::make_unique<WorkerSaveQueue>());
    for (int i = 0; i < 5; ++i)
        store->add(QStringLiteral("запись %1").arg(i), std::nullopt, false);
    ASSERT_TRUE(test::runUntil([&] { return !store->isSaving(); }));
    EXPECT_EQ(decodeHistory(read()).items, store->items());
    EXPECT_TRUE(read(QStringLiteral("history.journal")).isEmpty());
    EXPECT_EQ(store->problem(), std::nullopt);

    // Destroying the store lets a save it handed out run to its end.
    store->add(QStringLiteral("последняя"), std::nullopt, false);
    const QList<Transcript> expected = store->items();
    // Destroying the store here must wait for the queued save.
    store.reset();
    EXPECT_EQ(decodeHistory(read()).items, expected);
}

namespace {

// The records' identifiers, readable in a failure's message.
std::string idLine(const QList<Transcript> &items)
{
    return idsOf(items).join(QLatin1Char(' ')).toStdString();
}
std::string idLine(const QStringList &ids)
{
    return ids.join(QLatin1Char(' ')).toStdString();
}

// Warnings logged while it lives.
class WarningCapture {
public:
    // The handler is a plain function pointer with no capture, so the list is static. It is
    // cleared on start and the previous handler comes back on destruction.
    WarningCapture() : m_previous(qInstallMessageHandler(&WarningCapture::handler)) { warnings().clear(); }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    static QStringList &warnings()
    {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Only warnings are kept; every other type is dropped.
        if (type == QtWarningMsg)
            warnings() << message;
    }
    QtMessageHandler m_previous;
};

// Files this process writes may grow to `limit` bytes and no further, as on a disk that fills up: a
// write that crosses it writes up to it, the next one fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // With SIGXFSZ ignored, a write past the limit fails with an error and does not kill the
        // process.
        m_signal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = limit;
        // isSet is false if the limit cannot be set; the test asserts on it.
        m_set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_signal);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_saved{};
    sighandler_t m_signal = nullptr;
    bool m_set = false;
};

// Makes a file append-only (it grows, but can be neither cut nor removed) while it lives. Needs the
// right to set the file's flags and a file system that has them.
class AppendOnly {
public:
    // A read-only descriptor is enough for the flag ioctls.
    explicit AppendOnly(const QString &path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        m_set = m_fd >= 0 && setFlag(true);
    }
    ~AppendOnly()
    {
        // The flag is removed before closing, so the temporary folder can be deleted afterwards.
        if (m_set)
            setFlag(false);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isSet() const { return m_set; }

private:
    bool setFlag(bool on)
    {
        int flags = 0;
        if (::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) != 0)
            return false;
        // Read, change one bit, write back, so the file's other flags stay as they were.
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        return ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    int m_fd;
    bool m_set = false;
};

} // namespace

// The program stops (killed, crashed, power lost) after whatever left the journal as it is, then starts,
// makes one change and stops again before any save has run. The next start has every whole change that
// the journal held, and the new one.
TEST_F(HistoryStoreTest, AChangeSurvivesAStopWithNoSaveWhateverTheJournalWasLeftWith)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> journal;
        // Of the records after the new one.
        QStringList ids;
    };
    // Records as another writer might store them, wrapped as journal puts.
    const QByteArray putB = HistoryJournal::putLine(record(idB));
    const QByteArray putC = HistoryJournal::putLine(record(idC));
    const Case cases[] = {
        {"none", std::nullopt, {idA}},
        {"empty", QByteArray(), {idA}},
        {"whole lines", putB + putC, {idC, idB, idA}},
        {"whole lines, the last a delete", putB + putC + HistoryJournal::deleteLine(QUuid::fromString(QLatin1String(idA))),
         {idC, idB}},
        {"a torn last line", putB + R"(P {"id":"8B96)", {idB, idA}},
        {"a last line short of its line feed alone", putB + putC.chopped(1), {idB, idA}},
        {"nothing but a torn line", QByteArray(R"(P {"id":"C0000000-0000-0)"), {idA}},
        {"zeros where a power loss left the end unwritten", putB + QByteArray(48, '\0'), {idB, idA}},
        {"the remains of an append that failed part-way, after the last whole change",
         putB + putC + HistoryJournal::putLine(record(idC, R"(,"duration":1.5)")).first(40),
         {idC, idB, idA}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("[" + record(idA) + "]");
        // Drops the journal the previous case left.
        QFile::remove(path(QStringLiteral("history.journal")));
        if (c.journal)
            write(*c.journal, QStringLiteral("history.journal"));

        auto store = openHeld();
        const Transcript added = store->add(QStringLiteral("после сбоя"), 2.0, false);
        // The held save never runs, so the journal alone has to carry the new change.
        store.reset();

        const QStringList expected = QStringList{json::uuidString(added.id)} + c.ids;
        // A fresh store with its own queue folds the journal and saves.
        EXPECT_EQ(idLine(HistoryStore(folder(), clock).items()), idLine(expected));
        // ... and keeps them: that start's own save has them in the file.
        EXPECT_EQ(idLine(decodeHistory(read()).items), idLine(expected));
    }
}

TEST_F(HistoryStoreTest, AfterAnAppendThatFailedPartWayTheNextChangeSurvivesAStopWithNoSave)
{
    write("[" + record(idA) + "]");
    auto store = openHeld();
    const Transcript first = store->add(QStringLiteral("первая"), std::nullopt, false);
    const QString journal = path(QStringLiteral("history.journal"));
    {
        // The disk is full a few bytes into the next line.
        WarningCapture log;
        // Twelve bytes of the next journal line fit below the limit, and then the append fails.
        FileSizeLimit full(QFileInfo(journal).size() + 12);
        ASSERT_TRUE(full.isSet());
        store->add(QStringLiteral("не записана в журнал"), std::nullopt, false);
        // The failed append is reported once, as a warning that mentions the journal.
        EXPECT_EQ(log.warnings().size(), 1);
        EXPECT_TRUE(log.warnings().value(0).contains(QStringLiteral("journal"))) << log.warnings().value(0).toStdString();
    }
    // Out of the block the limit is lifted; this change follows the partial bytes.
    const Transcript after = store->add(QStringLiteral("когда место появилось"), std::nullopt, false);
    store.reset();

    // The change whose journal append failed is not expected back; every change around it is.
    EXPECT_EQ(idLine(HistoryStore(folder(), clock).items()),
              idLine({json::uuidString(after.id), json::uuidString(first.id), idA}));
}

TEST_F(HistoryStoreTest, AJournalWhoseTornEndCannotBeCutOffStillTakesTheNextChangeOnALineOfItsOwn)
{
    write("[" + record(idA) + "]");
    // A whole put of idB, then a torn line.
    write(HistoryJournal::putLine(record(idB)) + R"(P {"id":"8B96)", QStringLiteral("history.journal"));
    {
        // An append-only journal cannot be cut, so its torn end stays.
        AppendOnly appendOnly(path(QStringLiteral("history.journal")));
        if (!appendOnly.isSet())
            GTEST_SKIP() << "files cannot be made append-only here";
        WarningCapture log;
        auto store = openHeld();
        // The load logs one warning, about the end it could not cut.
        EXPECT_EQ(log.warnings().size(), 1);
        const Transcript added = store->add(QStringLiteral("после сбоя"), std::nullopt, false);
        store.reset();
        // A held queue, so this load's own save, which would have to empty the append-only
        // journal, never runs.
        EXPECT_EQ(idLine(HistoryStore(folder(), clock, std::make_unique<HeldSaveQueue>()).items()),
                  idLine({json::uuidString(added.id), idB, idA}));
    }
}
