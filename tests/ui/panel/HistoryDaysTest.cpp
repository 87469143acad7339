/*
 * Tests the pure helpers behind the history panel: trimming a search query, filtering records by
 * substring, grouping records into calendar days in a given time zone, titling a day in Russian
 * relative to a "today" moment, and building a row's shown text and meta line. The local helpers
 * build records and versions with fresh UUIDs, so only the fields a case sets matter. Each
 * table-driven suite names its cases through the case's name field.
 */
#include "ui/panel/HistoryDays.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

const QTimeZone moscow("Europe/Moscow");     // UTC+3, no daylight saving
const QTimeZone newYork("America/New_York"); // UTC-5 in winter

// The brace list fills Transcript positionally in member order, so reordering Transcript's members
// would shift these values without a compile error. By default there are no versions and no
// selected version id.
Transcript record(const QString &text, const QDateTime &at, QList<Version> versions = {},
                  std::optional<QUuid> selected = std::nullopt)
{
    return Transcript{QUuid::createUuid(), Timestamp::fromDateTime(at), text, std::nullopt, versions, selected, false};
}

// The default mode "cleanup" is what the meta table shows as "Чистка". Passing an empty optional
// gives a version with no mode, which the meta table shows as "Правка".
Version version(const QString &text, std::optional<QString> modeID = QStringLiteral("cleanup"))
{
    return Version{QUuid::createUuid(), Timestamp{}, modeID, std::nullopt, text};
}

// Keeps the records' order, so comparing the result also checks ordering and not just membership.
QStringList texts(const QList<Transcript> &records)
{
    QStringList found;
    for (const Transcript &r : records)
        found << r.text;
    return found;
}

QDateTime utc(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// Only spaces and tabs are stripped, and only at the ends. A newline survives, inner runs of
// spaces stay as typed, and an all-blank query collapses to an empty string.
TEST(HistorySearch, TrimsOnlySpacesAndTabs)
{
    EXPECT_EQ(historyQuery(QStringLiteral(" \t кот \t")), QStringLiteral("кот"));
    EXPECT_EQ(historyQuery(QStringLiteral("  кот  и  пёс ")), QStringLiteral("кот  и  пёс"));
    EXPECT_EQ(historyQuery(QStringLiteral("\nкот\n")), QStringLiteral("\nкот\n"));
    // An empty result is what the filter and grouping treat as "no search", keeping every record.
    EXPECT_EQ(historyQuery(QStringLiteral(" \t ")), QString());
}

struct FilterCase {
    const char *name;
    QString search;
    QStringList expected;
};

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

// All records share one moment, so only their texts and versions decide the outcome.
TEST_P(FilterTable, KeepsTheRecordsWhoseTextOrAnyVersionContainsTheQuery)
{
    const QDateTime at = utc(2026, 3, 10, 9);
    // No selected id is passed to this record, so both of its versions are unselected. The "пёс"
    // case shows that a match inside any version keeps the record.
    const Version unselected = version(QStringLiteral("Пёс в версии"));
    const QList<Transcript> records{
        record(QStringLiteral("КОТ НА КРЫШЕ"), at),
        record(QStringLiteral("собака"), at, {unselected, version(QStringLiteral("Собака, выбранная"))}),
        record(QStringLiteral("кафе и café"), at),
        record(QStringLiteral("ёлка"), at),
    };
    // The raw search goes through historyQuery first, as typed input would. This lets the blank
    // and trailing-space cases check trimming and filtering together.
    const QStringList found = texts(filterHistory(records, historyQuery(GetParam().search)));
    EXPECT_EQ(found, GetParam().expected);
}

// Matching is one case-insensitive substring over the whole trimmed query, Cyrillic included. "кот
// крыше" fails although both words occur, "cafe" misses "café" because diacritics are not folded,
// and "елка" misses "ёлка". The name generator turns each name into the test name, so names must
// stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTable,
    ::testing::Values(FilterCase{"EmptyKeepsAll",
                                 QString(),
                                 {QStringLiteral("КОТ НА КРЫШЕ"), QStringLiteral("собака"),
                                  QStringLiteral("кафе и café"), QStringLiteral("ёлка")}},
                      FilterCase{"SpacesOnlyKeepAll",
                                 QStringLiteral(" \t "),
                                 {QStringLiteral("КОТ НА КРЫШЕ"), QStringLiteral("собака"),
                                  QStringLiteral("кафе и café"), QStringLiteral("ёлка")}},
                      FilterCase{"IgnoresCase", QStringLiteral("кот"), {QStringLiteral("КОТ НА КРЫШЕ")}},
                      FilterCase{"TrailingSpaceIgnored", QStringLiteral("кот "), {QStringLiteral("КОТ НА КРЫШЕ")}},
                      FilterCase{"InnerSpacesArePartOfTheQuery", QStringLiteral("кот  на"), {}},
                      FilterCase{"OneSubstringNotWords", QStringLiteral("кот крыше"), {}},
                      FilterCase{"AnUnselectedVersionMatches", QStringLiteral("пёс"), {QStringLiteral("собака")}},
                      FilterCase{"DiacriticsCount", QStringLiteral("cafe"), {}},
                      FilterCase{"DiacriticsMatchThemselves", QStringLiteral("CAFÉ"), {QStringLiteral("кафе и café")}},
                      FilterCase{"YoIsNotYe", QStringLiteral("елка"), {}},
                      FilterCase{"NothingMatches", QStringLiteral("жираф"), {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Midnight belongs to the new day: 00:00 on 11 March groups with 00:01, and 23:59:59 stays on the
// 10th.
TEST(HistoryDays, GroupsNeighbouringRecordsByTheirCalendarDayAcrossMidnight)
{
    // Newest first: two after midnight in Moscow, two before it, one a week earlier.
    const QList<Transcript> records{
        record(QStringLiteral("d"), QDateTime(QDate(2026, 3, 11), QTime(0, 1), moscow)),
        record(QStringLiteral("c"), QDateTime(QDate(2026, 3, 11), QTime(0, 0), moscow)),
        record(QStringLiteral("b"), QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59), moscow)),
        record(QStringLiteral("a"), QDateTime(QDate(2026, 3, 10), QTime(8, 0), moscow)),
        record(QStringLiteral("z"), QDateTime(QDate(2026, 3, 3), QTime(8, 0), moscow)),
    };
    // An empty query groups every record.
    const QList<HistoryDay> days = groupByDay(records, QString(), moscow);
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].day, QDate(2026, 3, 11));
    EXPECT_EQ(texts(days[0].items), (QStringList{"d", "c"}));
    EXPECT_EQ(days[1].day, QDate(2026, 3, 10));
    EXPECT_EQ(texts(days[1].items), (QStringList{"b", "a"}));
    // The week-long gap produces no empty days in between, only a third group holding "z".
    EXPECT_EQ(texts(days[2].items), (QStringList{"z"}));
}

// In New York 18:00 UTC on the 14th is still the 14th, so both records fall on one date and merge
// into a single group.
TEST(HistoryDays, AnotherTimeZoneRegroupsTheSameRecords)
{
    // 03:30 UTC is 06:30 in Moscow and 22:30 of the day before in New York.
    const QList<Transcript> records{
        record(QStringLiteral("late"), utc(2026, 1, 15, 3, 30)),
        record(QStringLiteral("early"), utc(2026, 1, 14, 18, 0)),
    };
    const QList<HistoryDay> inMoscow = groupByDay(records, QString(), moscow);
    ASSERT_EQ(inMoscow.size(), 2);
    EXPECT_EQ(inMoscow[0].day, QDate(2026, 1, 15));
    EXPECT_EQ(inMoscow[1].day, QDate(2026, 1, 14));
    const QList<HistoryDay> inNewYork = groupByDay(records, QString(), newYork);
    ASSERT_EQ(inNewYork.size(), 1);
    EXPECT_EQ(inNewYork[0].day, QDate(2026, 1, 14));
    EXPECT_EQ(texts(inNewYork[0].items), (QStringList{"late", "early"}));
}

// Only adjacent records with equal dates merge, and the input is not sorted. Dates 10, 12, 10
// therefore give three groups, the first and last sharing a date.
TEST(HistoryDays, RecordsOutOfDateOrderMakeTwoGroupsOfTheSameDay)
{
    const QList<Transcript> records{
        record(QStringLiteral("b"), utc(2026, 3, 10, 9)),
        record(QStringLiteral("x"), utc(2026, 3, 12, 9)),
        record(QStringLiteral("a"), utc(2026, 3, 10, 8)),
    };
    const QList<HistoryDay> days = groupByDay(records, QString(), QTimeZone::utc());
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].day, days[2].day);
}

// The query is trimmed and case-folded inside groupByDay: " ПЁС\t" finds "пёс", and no records
// gives no days.
TEST(HistoryDays, ASearchGroupsOnlyWhatItFinds)
{
    const QList<Transcript> records{
        record(QStringLiteral("кот"), utc(2026, 3, 11, 9)),
        record(QStringLiteral("пёс"), utc(2026, 3, 10, 9)),
    };
    const QList<HistoryDay> days = groupByDay(records, QStringLiteral(" ПЁС\t"), QTimeZone::utc());
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(texts(days[0].items), (QStringList{"пёс"}));
    EXPECT_TRUE(groupByDay({}, QString(), QTimeZone::utc()).isEmpty());
}

// The today field is a moment, not a date; the case's zone decides which date it falls on.
struct TitleCase {
    const char *name;
    QDate day;
    QDateTime today;
    QTimeZone zone;
    QString expected;
};

class DayTitleTable : public ::testing::TestWithParam<TitleCase> {};

// Same date gives "Сегодня" and the previous date "Вчера", even across a year boundary. Other
// dates in the current year give day and genitive month, and earlier years add the year with "г.".
TEST_P(DayTitleTable, NamesTheDayInRussian)
{
    const TitleCase &c = GetParam();
    EXPECT_EQ(dayTitle(c.day, c.today, c.zone), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DayTitleTable,
    ::testing::Values(
        TitleCase{"Today", QDate(2026, 3, 10), utc(2026, 3, 10, 12), QTimeZone::utc(), QStringLiteral("Сегодня")},
        TitleCase{"Yesterday", QDate(2026, 3, 9), utc(2026, 3, 10, 12), QTimeZone::utc(), QStringLiteral("Вчера")},
        TitleCase{"YesterdayOverTheNewYear", QDate(2025, 12, 31), utc(2026, 1, 1, 12), QTimeZone::utc(),
                  QStringLiteral("Вчера")},
        TitleCase{"ThisYear", QDate(2026, 3, 8), utc(2026, 3, 10, 12), QTimeZone::utc(), QStringLiteral("8 марта")},
        TitleCase{"EarlierYear", QDate(2025, 12, 17), utc(2026, 1, 2, 12), QTimeZone::utc(),
                  QStringLiteral("17 декабря 2025 г.")},
        // 22:30 UTC is already the next day in Moscow: today is measured in the zone.
        TitleCase{"TodayInTheZone", QDate(2026, 3, 11), utc(2026, 3, 10, 22, 30), moscow, QStringLiteral("Сегодня")},
        TitleCase{"YesterdayInTheZone", QDate(2026, 3, 10), utc(2026, 3, 10, 22, 30), moscow, QStringLiteral("Вчера")}),
    [](const auto &info) { return std::string(info.param.name); });

// The selected version's text wins only if the selected id names one of the record's versions. No
// selection, or an id matching none of the versions, falls back to the record's own text.
TEST(HistoryRowText, ShowsTheSelectedVersionElseTheRecordsOwnText)
{
    const Version first = version(QStringLiteral("Первая"));
    const Version second = version(QStringLiteral("Вторая"));
    const QDateTime at = utc(2026, 3, 10, 9);
    EXPECT_EQ(shownText(record(QStringLiteral("исходник"), at, {first, second}, second.id)), QStringLiteral("Вторая"));
    EXPECT_EQ(shownText(record(QStringLiteral("исходник"), at, {first, second})), QStringLiteral("исходник"));
    EXPECT_EQ(shownText(record(QStringLiteral("исходник"), at, {first}, QUuid::createUuid())),
              QStringLiteral("исходник"));
}

// The outer optional empty means no selected version. Set with an empty inner value, it means a
// selected version that has no mode.
struct MetaCase {
    const char *name;
    std::optional<double> duration;
    std::optional<std::optional<QString>> selectedMode; // none: no selected version
    bool cancelled;
    QString expected;
};

class MetaTable : public ::testing::TestWithParam<MetaCase> {};

// The parts are joined with " · ": local time as HH:mm, then the duration as m:ss, then the
// selected version's mode label or the cancel mark. For example, 61.0 seconds shows as 1:01 and
// 42.4 as 0:42.
TEST_P(MetaTable, JoinsTheTimeDurationVersionAndCancelMark)
{
    const MetaCase &c = GetParam();
    // 09:05 is Moscow time, and historyMeta is given the same zone, so the time part reads 09:05.
    Transcript r = record(QStringLiteral("текст"), QDateTime(QDate(2026, 3, 10), QTime(9, 5), moscow));
    r.duration = c.duration;
    r.cancelled = c.cancelled;
    if (c.selectedMode) {
        const Version v = version(QStringLiteral("Текст."), *c.selectedMode);
        r.versions << v;
        r.selectedVersionID = v.id;
    }
    EXPECT_EQ(historyMeta(r, moscow), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MetaTable,
    ::testing::Values(MetaCase{"TimeOnly", std::nullopt, std::nullopt, false, QStringLiteral("09:05")},
                      MetaCase{"DurationAndBuiltInMode", 42.4, std::optional<QString>(QStringLiteral("cleanup")), false,
                               QStringLiteral("09:05 · 0:42 · Чистка")},
                      MetaCase{"SavedEdit", 61.0, std::optional<QString>(), false,
                               QStringLiteral("09:05 · 1:01 · Правка")},
                      MetaCase{"Cancelled", 3.0, std::nullopt, true, QStringLiteral("09:05 · 0:03 · Отменено")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HistoryRowText, ADateNoClockCanShowIsTreatedAsTheEpoch)
{
    Transcript r = record(QStringLiteral("текст"), utc(2026, 3, 10, 9));
    // A non-finite offset cannot become a clock time. calendarDay then falls back to 1 January
    // 1970, and the meta line is still built rather than left empty.
    r.date.secondsSinceReferenceDate = std::numeric_limits<double>::infinity();
    EXPECT_EQ(calendarDay(r.date, QTimeZone::utc()), QDate(1970, 1, 1));
    EXPECT_FALSE(historyMeta(r, QTimeZone::utc()).isEmpty());
}

} // namespace
} // namespace quorvel::ui
