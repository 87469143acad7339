/*
 * Tests the value store in both its file-backed form and its in-memory form. The value of every
 * kind has to survive a write and a fresh read. Typed getters have to answer nothing when the
 * stored kind differs. A removal has to reach the file. Damaged files and damaged entries have to
 * read as absent without blocking later writes. When the file cannot be written, the value still
 * has to be kept in memory.
 */
#include "base/FileDefaultsStore.h"
#include "support/TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

using namespace quorvel;

namespace {

// Covers each value kind along with its edge cases: the largest qint64, a negative number, text
// that looks like a number, quotes and a newline, bytes that begin with a zero byte (the length is
// given so the zero is kept), and an empty dictionary.
const QList<std::pair<QString, DefaultsValue>> &sampleValues()
{
    static const QList<std::pair<QString, DefaultsValue>> values = {
        {"integer", DefaultsValue{qint64(42)}},
        {"largest", DefaultsValue{std::numeric_limits<qint64>::max()}},
        {"negative", DefaultsValue{qint64(-7)}},
        {"flag", DefaultsValue{true}},
        {"numberLikeText", DefaultsValue{QStringLiteral("12")}},
        {"text", DefaultsValue{QStringLiteral("Привет, \"мир\"\n")}},
        {"data", DefaultsValue{QByteArray("\x00\x01{\"keyCode\":15}", 17)}},
        {"dictionary", DefaultsValue{TextDictionary{{"org.gnome.gedit", "cleanup"}, {"a.b", "custom:X"}}}},
        {"emptyDictionary", DefaultsValue{TextDictionary{}}},
    };
    return values;
}

} // namespace

TEST(FileDefaultsStore, EveryKindRoundTripsThroughANewInstance)
{
    test::TemporaryFolder folder;
    // The "sub" folder does not exist yet, so the store has to create it.
    const QString path = folder.file("sub/app.json");
    {
        FileDefaultsStore store(path);
        for (const auto &[key, value] : sampleValues())
            store.setValue(key, value);
        ASSERT_TRUE(store.waitForWrites());
        EXPECT_TRUE(store.lastWriteSucceeded());
    }
    // A new instance can only see what reached the file.
    FileDefaultsStore reread(path);
    for (const auto &[key, value] : sampleValues())
        EXPECT_EQ(reread.value(key), value) << key.toStdString();
}

TEST(FileDefaultsStore, TypedReadsAnswerNoneForAnotherKind)
{
    MemoryDefaultsStore store;
    store.setValue("n", qint64(1));
    store.setValue("s", QStringLiteral("1"));
    EXPECT_EQ(store.integer("n"), 1);
    // An integer asked for as a flag answers nothing instead of being converted.
    EXPECT_FALSE(store.flag("n"));
    EXPECT_FALSE(store.integer("s"));
    EXPECT_EQ(store.text("s"), QStringLiteral("1"));
    EXPECT_FALSE(store.text("absent"));
}

TEST(FileDefaultsStore, RemoveIsDurable)
{
    test::TemporaryFolder folder;
    const QString path = folder.file("app.json");
    // Each store is a temporary object destroyed at the end of its statement, with no
    // waitForWrites call, so its write has to be in the file by then.
    FileDefaultsStore(path).setValue("k", true);
    FileDefaultsStore(path).remove("k");
    EXPECT_FALSE(FileDefaultsStore(path).contains("k"));
}

TEST(FileDefaultsStore, DamagedFileReadsAsAbsentAndIsReplacedOnWrite)
{
    // The cases are text that is not JSON, a JSON array instead of an object, and objects with one
    // good entry next to an entry whose value does not fit its type.
    const char *damaged[] = {
        "not json at all",
        "[1, 2, 3]",
        R"({"good": {"type": "flag", "value": true}, "bad": {"type": "integer", "value": 5}})",
        R"({"good": {"type": "flag", "value": true}, "bad": {"type": "data", "value": "%%%"}})",
        R"({"good": {"type": "flag", "value": true}, "bad": {"type": "textDictionary", "value": {"a": 1}}})",
    };
    for (const char *content : damaged) {
        test::TemporaryFolder folder;
        const QString path = folder.file("app.json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        FileDefaultsStore store(path);
        EXPECT_FALSE(store.contains("bad")) << content;
        store.setValue("new", QStringLiteral("v"));
        ASSERT_TRUE(store.waitForWrites()) << content;
        FileDefaultsStore reread(path);
        EXPECT_EQ(reread.text("new"), QStringLiteral("v")) << content;
        // The reread is compared with the store, not with true: when the whole file was
        // unreadable, both answer nothing.
        EXPECT_EQ(reread.flag("good"), store.flag("good")) << content;
    }
}

TEST(FileDefaultsStore, UnwritableLocationKeepsValueInMemory)
{
    test::TemporaryFolder folder;
    // A plain file named "blocker" means that "blocker/app.json" can never be created.
    QFile blocker(folder.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FileDefaultsStore store(folder.file("blocker/app.json"));
    store.setValue("k", qint64(3));
    // waitForWrites is true once the write has finished, even though that write failed.
    ASSERT_TRUE(store.waitForWrites());
    EXPECT_FALSE(store.lastWriteSucceeded());
    EXPECT_EQ(store.integer("k"), 3);
}
