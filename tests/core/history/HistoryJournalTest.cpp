/*
 * Checks HistoryJournal::fold, which replays journal lines over the records a history file gave
 * and reports whether the list changed. Those lines are puts built by putLine and deletes built by
 * deleteLine. The cases copy what a crash or a power loss leaves behind: torn or unreadable lines
 * are skipped, records already present are not doubled, and the newest put of a record wins. A new
 * record goes in at its date's place, and a fold that adds cuts the list to the count it is given.
 */
#include "core/history/HistoryJournal.h"
#include "base/JsonFormat.h"
#include "core/history/HistoryCodec.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

Transcript transcript(const char *id, double date, const char *text)
{
    return {QUuid::fromString(QLatin1String(id)),
            Timestamp{date},
            QString::fromUtf8(text),
            std::nullopt,
            {},
            std::nullopt,
            false};
}

QByteArray put(const Transcript &t)
{
    // encodeTranscript gives an optional; these records always encode, so it is dereferenced
    // straight away.
    return HistoryJournal::putLine(*encodeTranscript(t));
}

QStringList textsOf(const QList<Transcript> &items)
{
    QStringList texts;
    for (const Transcript &t : items)
        texts << t.text;
    return texts;
}

const Transcript older = transcript("A0000000-0000-0000-0000-000000000001", 100, "раньше");
const Transcript newer = transcript("B0000000-0000-0000-0000-000000000002", 200, "позже");
const Transcript newest = transcript("C0000000-0000-0000-0000-000000000003", 300, "новая");

// Changes both the text and the selected version, so the fold must replace the record and not just
// see its identifier again.
Transcript edited(Transcript t)
{
    t.selectedVersionID = QUuid::fromString(QLatin1String("D0000000-0000-0000-0000-000000000004"));
    t.text += QStringLiteral(" (правка)");
    return t;
}

} // namespace

// What the load makes of a journal left behind by a crash or a power loss, over the records the file
// gave (newer, older).
TEST(HistoryJournal, FoldsWhatTheFileLacksInOrderAndNothingTwice)
{
    struct Case {
        const char *name;
        QByteArray journal;
        QStringList texts;
        bool changed;
    };
    // The last byte of a put line is its line feed, so this line is whole except for its end.
    const QByteArray tornPut = put(newest).chopped(1);
    const Case cases[] = {
        {"empty", {}, {"позже", "раньше"}, false},
        {"a new record goes first", put(newest), {"новая", "позже", "раньше"}, true},
        {"records already in the file are not doubled", put(newer) + put(older), {"позже", "раньше"}, false},
        {"the newest state of a record wins", put(newer) + put(edited(newer)), {"позже (правка)", "раньше"}, true},
        {"a delete removes the record", put(newest) + HistoryJournal::deleteLine(older.id), {"новая", "позже"}, true},
        {"a delete of a record nobody has is nothing",
         HistoryJournal::deleteLine(newest.id),
         {"позже", "раньше"},
         false},
        {"a torn last line is left out", put(edited(older)) + tornPut, {"позже", "раньше (правка)"}, true},
        {"an unreadable line is left out, the next still counts",
         QByteArray("P {\"id\":\"broken\"}\n") + QByteArray(7, '\0') + "\n" + put(newest),
         {"новая", "позже", "раньше"},
         true},
        {"a record older than the file's goes in at its date's place",
         put(transcript("E0000000-0000-0000-0000-000000000005", 150, "между")),
         {"позже", "между", "раньше"},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<Transcript> items{newer, older};
        // A limit of 100 is never reached here, so no case cuts the list.
        EXPECT_EQ(HistoryJournal::fold(items, c.journal, 100), c.changed);
        EXPECT_EQ(textsOf(items), c.texts);
    }
}

TEST(HistoryJournal, AFoldThatAddsCutsTheListAndARecordTrimmedMeanwhileStaysOut)
{
    QList<Transcript> full;
    // Dates 1000, 999 and 998, texts "0" to "2", with a limit of 3.
    for (int i = 0; i < 3; ++i)
        full.append(transcript(qPrintable(QUuid::createUuid().toString()), 1000 - i, qPrintable(QString::number(i))));
    // The oldest record, cut from a list of three by the addition that the journal also holds.
    const Transcript trimmed = transcript("F0000000-0000-0000-0000-000000000006", 10, "обрезана");
    const Transcript added = transcript("F0000000-0000-0000-0000-000000000007", 2000, "добавлена");
    QList<Transcript> items = full;
    // trimmed, dated 10, would sort last. Adding raises the count to 5, the cut back to 3 keeps
    // added, "0" and "1", and both "2" and trimmed fall away.
    EXPECT_TRUE(HistoryJournal::fold(items, put(trimmed) + put(added), 3));
    EXPECT_EQ(textsOf(items), (QStringList{"добавлена", "0", "1"}));
}
