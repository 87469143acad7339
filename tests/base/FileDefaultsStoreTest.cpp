/*
 * Tests how the file-backed value store writes its file. Each write takes a lock file and reads
 * the file again under the lock. It merges its own changes into what it finds, so other writers'
 * keys and entries it cannot decode are kept. A write that would change nothing is skipped, and so
 * is the lock. Writes run in order on a worker: changes show in memory at once, wait while the
 * lock is held, and are retried by the next change or when the store is destroyed. Files get
 * owner-only modes, and a damaged file is copied aside before it is replaced.
 */
#include "base/FileDefaultsStore.h"
#include "base/FileLock.h"
#include "support/EventLoop.h"
#include "support/FileModes.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

using namespace quorvel;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // An ASSERT in a void helper returns from the helper only, not from the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QJsonObject storedObject(const QString &path)
{
    // Empty or non-object content gives an empty object, so value() on it answers undefined.
    return QJsonDocument::fromJson(readFile(path)).object();
}

// Waits for the lock as long as any test holds it: the store's write goes on once the test lets go.
const FileLock::Timing patient{std::chrono::seconds(60), std::chrono::milliseconds(1)};

} // namespace

TEST(FileDefaultsStoreFile, AnEntryItCannotDecodeStaysUntilItsOwnKeyIsWritten)
{
    // Each entry is one this store cannot read; writing another key must leave it in the file as it was.
    const char *entries[] = {
        R"({"type": "textDictionary", "value": {"org.gnome.gedit": "cleanup", "xterm": 5}})",
        R"({"type": "integer", "value": 5})",
        R"({"type": "data", "value": "%%%"})",
        R"({"type": "someFutureKind", "value": [1, 2]})",
        R"("a bare text")",
    };
    // Each entry is the value of "modeByApp" that the store cannot decode: a dictionary with a
    // number, an integer given as a JSON number, data that does not decode, an unknown type, and a
    // bare string.
    for (const char *entry : entries) {
        test::TemporaryFolder folder;
        const QString path = folder.file("app.json");
        writeFile(path, QByteArray(R"({"modeByApp": )") + entry + "}");
        const QJsonValue before = storedObject(path).value("modeByApp");
        ASSERT_FALSE(before.isUndefined()) << entry;

        FileDefaultsStore store(path);
        // An undecodable entry reads as absent, yet it stays in the file.
        EXPECT_FALSE(store.contains("modeByApp")) << entry;
        store.setValue("microphoneUID", QStringLiteral("mic"));
        ASSERT_TRUE(store.waitForWrites()) << entry;
        ASSERT_TRUE(store.lastWriteSucceeded()) << entry;
        // Writing another key leaves the entry's JSON exactly as it was.
        EXPECT_EQ(storedObject(path).value("modeByApp"), before) << entry;
        EXPECT_EQ(FileDefaultsStore(path).text("microphoneUID"), QStringLiteral("mic")) << entry;

        // Writing the same key replaces the entry it could not read.
        store.setValue("modeByApp", TextDictionary{{"xterm", "asIs"}});
        ASSERT_TRUE(store.waitForWrites()) << entry;
        EXPECT_EQ(FileDefaultsStore(path).textDictionary("modeByApp"), (TextDictionary{{"xterm", "asIs"}})) << entry;
    }
}

TEST(FileDefaultsStoreFile, AWriteOfTheValueItHoldsLeavesTheFileAlone)
{
    using Write = std::function<void(FileDefaultsStore &)>;
    struct Case {
        const char *name;
        Write write;
        bool rewritten;
    };
    const Case cases[] = {
        {"the same text", [](FileDefaultsStore &s) { s.setValue("email", QStringLiteral("a@b.c")); }, false},
        {"the same dictionary",
         [](FileDefaultsStore &s) {
             s.setValue("modeByApp", TextDictionary{{"xterm", "asIs"}});
         },
         false},
        {"the removal of an absent key", [](FileDefaultsStore &s) { s.remove("microphoneUID"); }, false},
        {"another text", [](FileDefaultsStore &s) { s.setValue("email", QStringLiteral("x@b.c")); }, true},
        {"the same value as text instead of data",
         [](FileDefaultsStore &s) { s.setValue("email", QByteArray("a@b.c")); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        const QString path = folder.file("app.json");
        {
            // The seed store is destroyed at the end of this block, which puts both values in the
            // file.
            FileDefaultsStore seed(path);
            seed.setValue("email", QStringLiteral("a@b.c"));
            seed.setValue("modeByApp", TextDictionary{{"xterm", "asIs"}});
        }
        FileDefaultsStore store(path);
        const QString lock = store.lockPath();
        // Deleting the lock file lets the test tell whether the write took the lock again, which
        // only a rewrite does.
        QFile::remove(lock);
        c.write(store);
        ASSERT_TRUE(store.waitForWrites());
        EXPECT_TRUE(store.lastWriteSucceeded());
        // Every write takes the lock file first.
        EXPECT_EQ(QFile::exists(lock), c.rewritten);
    }
}

TEST(FileDefaultsStoreFile, AWriteKeepsWhatOthersChangedInTheFileMeanwhile)
{
    test::TemporaryFolder folder;
    const QString path = folder.file("app.json");
    {
        FileDefaultsStore seed(path);
        seed.setValue("sidebarOpen", true);
        seed.setValue("accountEmail", QStringLiteral("a@b.c"));
    }
    // app reads the file before outside makes its changes.
    FileDefaultsStore app(path);
    // Another process switches tracing on and removes a key while the application runs.
    FileDefaultsStore outside(path);
    outside.setValue("trace", true);
    outside.remove("accountEmail");
    ASSERT_TRUE(outside.waitForWrites());

    // The write reads the file again under the lock, so the trace flag and the removal made by
    // outside survive. app's older view does not bring back accountEmail.
    app.setValue("settingsTopic", QStringLiteral("modes"));
    ASSERT_TRUE(app.waitForWrites());
    ASSERT_TRUE(app.lastWriteSucceeded());
    FileDefaultsStore reread(path);
    EXPECT_EQ(reread.flag("trace"), true);
    EXPECT_FALSE(reread.contains("accountEmail"));
    EXPECT_EQ(reread.flag("sidebarOpen"), true);
    EXPECT_EQ(reread.text("settingsTopic"), QStringLiteral("modes"));
    // The store's own view follows the file it has just read.
    EXPECT_EQ(app.flag("trace"), true);
}

TEST(FileDefaultsStoreFile, RemovingAKeyLeavesTheOtherEntriesAsTheyAre)
{
    test::TemporaryFolder folder;
    const QString path = folder.file("app.json");
    // "odd" holds an integer as a JSON number, which the store cannot decode, yet the removal of k
    // must keep it.
    writeFile(path, R"({"odd": {"type": "integer", "value": 5}, "k": {"type": "flag", "value": true}})");
    FileDefaultsStore store(path);
    store.remove("k");
    ASSERT_TRUE(store.waitForWrites());
    EXPECT_TRUE(store.lastWriteSucceeded());
    const QJsonObject stored = storedObject(path);
    EXPECT_FALSE(stored.contains("k"));
    EXPECT_TRUE(stored.contains("odd"));
}

TEST(FileDefaultsStoreFile, WritesFromSeveralStoresAtOnceAreAllKept)
{
    test::TemporaryFolder folder;
    const QString path = folder.file("app.json");
    // 4 writers each write 15 keys, so 60 keys must all be in the file.
    constexpr int writers = 4;
    constexpr int keysEach = 15;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            // Its own instance, as another process would have: only the lock orders the writes.
            FileDefaultsStore store(path, FileLock::Timing{std::chrono::seconds(60), std::chrono::milliseconds(1)});
            for (int k = 0; k < keysEach; ++k)
                store.setValue(QStringLiteral("w%1-k%2").arg(w).arg(k), qint64(k));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    FileDefaultsStore reread(path);
    for (int w = 0; w < writers; ++w) {
        for (int k = 0; k < keysEach; ++k)
            EXPECT_EQ(reread.integer(QStringLiteral("w%1-k%2").arg(w).arg(k)), k) << w << " " << k;
    }
}

TEST(FileDefaultsStoreFile, AWriteWaitsForTheLockAndGivesUpWithoutTouchingTheFileUntilTheNextWrite)
{
    test::TemporaryFolder folder;
    const QString path = folder.file("app.json");
    // The 20 ms timing makes the write give up quickly while the test holds the lock.
    FileDefaultsStore store(path, FileLock::Timing{std::chrono::milliseconds(20), std::chrono::milliseconds(1)});
    store.setValue("k", qint64(1));
    ASSERT_TRUE(store.waitForWrites());
    const QByteArray before = readFile(path);
    {
        // A lock taken with the default timing is held until the end of this block.
        const FileLock held(store.lockPath(), {});
        ASSERT_TRUE(held.isLocked());
        store.setValue("k", qint64(2));
        ASSERT_TRUE(store.waitForWrites());
        EXPECT_FALSE(store.lastWriteSucceeded());
        // The value is in memory, but the file is still byte for byte as it was before.
        EXPECT_EQ(store.integer("k"), 2);
        EXPECT_EQ(readFile(path), before);
    }
    // The value that did not reach the file goes with the next write of any key.
    store.setValue("other", true);
    ASSERT_TRUE(store.waitForWrites());
    EXPECT_TRUE(store.lastWriteSucceeded());
    EXPECT_EQ(FileDefaultsStore(path).integer("k"), 2);
    EXPECT_EQ(FileDefaultsStore(path).flag("other"), true);
}

TEST(FileDefaultsStoreFile, AFileThatIsNotAnObjectIsCopiedAsideBeforeItIsReplaced)
{
    test::TemporaryFolder folder;
    const QString path = folder.file("app.json");
    // The JSON is cut off, so the file is not an object at all.
    const QByteArray damaged = "{\"k\": {\"type\": \"flag\", \"value\": tr";
    writeFile(path, damaged);
    FileDefaultsStore store(path);
    // Removing an absent key changes nothing, so the file is not written and not copied aside.
    store.remove("absent"); // nothing to remove: the file stays, and no copy is needed
    EXPECT_EQ(readFile(path), damaged);
    EXPECT_FALSE(QFile::exists(folder.file("app-broken.json")));

    store.setValue("k", true);
    ASSERT_TRUE(store.waitForWrites());
    EXPECT_TRUE(store.lastWriteSucceeded());
    // The copy takes the file's base name with "-broken" added, so app.json becomes
    // app-broken.json.
    EXPECT_EQ(readFile(folder.file("app-broken.json")), damaged);
    EXPECT_EQ(FileDefaultsStore(path).flag("k"), true);
}

TEST(FileDefaultsStoreFile, FilesAreTheUsersAloneAndStaySoAcrossReplaces)
{
    // Under umask 022 a plain file would get 0644 and a folder 0755, so the 0600 and 0700 below
    // come from the store itself.
    const test::ScopedUmask usual(022);
    test::TemporaryFolder folder;
    const QString path = folder.file("config/Quorvel/app.json");
    FileDefaultsStore store(path);
    store.setValue("k", true);
    ASSERT_TRUE(store.waitForWrites());
    EXPECT_EQ(test::modeOf(path), 0600);
    EXPECT_EQ(test::modeOf(store.lockPath()), 0600);
    EXPECT_EQ(test::modeOf(folder.file("config")), 0700);
    EXPECT_EQ(test::modeOf(folder.file("config/Quorvel")), 0700);

    // A file an earlier version left readable by others is narrowed by the next replace.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_EQ(test::modeOf(path), 0644);
    store.setValue("k", false);
    ASSERT_TRUE(store.waitForWrites());
    EXPECT_EQ(test::modeOf(path), 0600);

    // Damaged content makes the next write copy the file aside; the copy must be owner-only too.
    writeFile(path, "damaged");
    store.setValue("k", true);
    ASSERT_TRUE(store.waitForWrites());
    EXPECT_EQ(test::modeOf(folder.file("config/Quorvel/app-broken.json")), 0600);
}

// A byte order mark at the start of a text, of a key, or of a dictionary key or value must not be
// dropped by the write or by the reread.
TEST(FileDefaultsStoreFile, TextsStartingWithAByteOrderMarkSurviveAReload)
{
    const QString mark = QStringLiteral("\uFEFF");
    const std::pair<QString, DefaultsValue> values[] = {
        {"text", DefaultsValue{mark + QStringLiteral("текст")}},
        {"asciiText", DefaultsValue{mark + QStringLiteral("text")}},
        {"onlyTheMark", DefaultsValue{mark}},
        {"dictionaryKey", DefaultsValue{TextDictionary{{mark + QStringLiteral("app"), QStringLiteral("cleanup")}}}},
        {"dictionaryValue", DefaultsValue{TextDictionary{{QStringLiteral("app"), mark + QStringLiteral("режим")}}}},
        {mark + QStringLiteral("key"), DefaultsValue{true}},
    };
    test::TemporaryFolder folder;
    const QString path = folder.file("app.json");
    {
        // The store is destroyed at the end of this block, which flushes every value.
        FileDefaultsStore store(path);
        for (const auto &[key, value] : values)
            store.setValue(key, value);
    }
    FileDefaultsStore reread(path);
    for (const auto &[key, value] : values)
        EXPECT_EQ(reread.value(key), value) << key.toStdString();
}

TEST(FileDefaultsStoreFile, AFileStartingWithAByteOrderMarkReads)
{
    test::TemporaryFolder folder;
    const QString path = folder.file("app.json");
    // The file begins with the UTF-8 byte order mark bytes.
    writeFile(path, "\xEF\xBB\xBF{\"trace\": {\"type\": \"flag\", \"value\": true}}");
    EXPECT_EQ(FileDefaultsStore(path).flag("trace"), true);
}

TEST(FileDefaultsStoreWorker, ChangesAreReadAtOnceAndReachTheFileInTheirOrderOnceTheLockIsFree)
{
    using Change = std::function<void(FileDefaultsStore &)>;
    const auto set = [](qint64 n) -> Change { return [n](FileDefaultsStore &s) { s.setValue("k", n); }; };
    const Change removal = [](FileDefaultsStore &s) { s.remove("k"); };
    struct Case {
        const char *name;
        std::vector<Change> changes;
        std::optional<qint64> last;
    };
    const Case cases[] = {
        {"one change", {set(2)}, 2},
        {"several changes of one key", {set(2), set(3), set(4)}, 4},
        {"a change, then the value the file holds", {set(2), set(1)}, 1},
        {"a change, then a removal", {set(2), removal}, std::nullopt},
        {"a removal, then a change", {removal, set(5)}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        const QString path = folder.file("app.json");
        FileDefaultsStore(path).setValue("k", qint64(1));
        const QByteArray seeded = readFile(path);
        // With the patient timing, the queued write waits out the held lock instead of failing.
        FileDefaultsStore store(path, patient);
        {
            // Another process holds the lock: nothing can reach the file, and no change waits for it.
            const FileLock held(store.lockPath(), {});
            ASSERT_TRUE(held.isLocked());
            for (const Change &change : c.changes)
                change(store);
            // Changes show in memory at once, while the file still holds what was seeded.
            EXPECT_EQ(store.integer("k"), c.last);
            EXPECT_EQ(readFile(path), seeded);
            // ... and switches tracing on before it lets go.
            writeFile(path, R"({"k": {"type": "integer", "value": "1"}, "trace": {"type": "flag", "value": true}})");
        }
        ASSERT_TRUE(store.waitForWrites());
        EXPECT_TRUE(store.lastWriteSucceeded());
        FileDefaultsStore reread(path);
        EXPECT_EQ(reread.integer("k"), c.last);
        EXPECT_EQ(reread.flag("trace"), true);
        // After its write the store has read the file, so its own view includes the trace flag.
        EXPECT_EQ(store.integer("k"), c.last);
        EXPECT_EQ(store.flag("trace"), true);
    }
}

TEST(FileDefaultsStoreWorker, WhatIsNotYetInTheFileGetsThereWhenTheStoreGoesAway)
{
    struct Case {
        const char *name;
        FileLock::Timing timing;
        bool failWhileLocked;
    };
    // The first case leaves the writes waiting on the lock; the second lets them fail with the 20
    // ms timing before the store is destroyed.
    const Case cases[] = {
        {"a change behind the write under way", patient, false},
        {"a change the failed writes kept",
         FileLock::Timing{std::chrono::milliseconds(20), std::chrono::milliseconds(1)}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        const QString path = folder.file("app.json");
        {
            FileDefaultsStore store(path, c.timing);
            // held is declared after store, so it is destroyed first, and the lock is free when
            // the store's destructor writes.
            const FileLock held(store.lockPath(), {});
            ASSERT_TRUE(held.isLocked());
            store.setValue("k", qint64(1));
            store.setValue("k", qint64(2));
            if (c.failWhileLocked) {
                ASSERT_TRUE(store.waitForWrites());
                ASSERT_FALSE(store.lastWriteSucceeded());
            }
            // The lock goes first, then the store at once, with no other write after these.
        }
        // Either way, the last value, 2, reaches the file.
        EXPECT_EQ(FileDefaultsStore(path).integer("k"), 2);
    }
}

TEST(FileDefaultsStoreWorker, AChangeMadeWhileAWriteIsUnderWayFollowsItWithoutAnotherCall)
{
    test::TemporaryFolder folder;
    const QString path = folder.file("app.json");
    FileDefaultsStore store(path, patient);
    {
        const FileLock held(store.lockPath(), {});
        ASSERT_TRUE(held.isLocked());
        store.setValue("k", qint64(1));
        // Both changes are made while the first write is still waiting on the lock.
        store.setValue("k", qint64(2));
    }
    // Only the event loop runs: the end of the first write brings the second about.
    EXPECT_TRUE(test::runUntil([&] { return FileDefaultsStore(path).integer("k") == 2; }));
}
