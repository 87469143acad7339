/*
 * Pins down the JSON conventions of the json helpers. UUIDs are accepted only in the dashed
 * 36-character form and are written upper case. Timestamps survive a compact write and re-parse
 * exactly. The scalar readers refuse a value of another JSON type instead of converting it, and
 * integers are checked against inclusive bounds without passing through a lossy double.
 * ObjectReader keeps the first failing key while later reads carry on, and parseDocument accepts
 * one leading byte-order mark and keeps marks inside strings.
 */
#include "base/JsonFormat.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

using namespace quorvel;
using namespace quorvel::json;

TEST(JsonFormat, UuidIsWrittenUpperCaseAndReadInEitherCase)
{
    // Lower case parses, the writer gives upper case, and the upper-case spelling parses to the
    // same value, so case never changes the identity.
    const auto lower = parseUuid(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(lower);
    EXPECT_EQ(uuidString(*lower), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(parseUuid(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), lower);
}

TEST(JsonFormat, UuidRejectsEverythingButTheStandardForm)
{
    // Each entry breaks the dashed 8-4-4-4-12 form once; the last has the right length of 36 but a
    // leading space, so a length check alone cannot pass it.
    const char *bad[] = {
        "",
        "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
        "E621E1F8C36C495A93FC0C247A3E6E5F",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF",
        "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "E621E1F8_C36C-495A-93FC-0C247A3E6E5F",
        " E621E1F8-C36C-495A-93FC-0C247A3E6E5",
    };
    for (const char *text : bad)
        EXPECT_FALSE(parseUuid(QString::fromLatin1(text))) << text;
    EXPECT_TRUE(parseUuid(u"00000000-0000-0000-0000-000000000000"));
}

TEST(JsonFormat, DatesSurviveACompactRoundTripBitForBit)
{
    // The samples include a negative value, a tiny fraction and values with more digits than a
    // short print keeps, so exact equality shows the writer emits enough digits to rebuild the
    // same double.
    const double samples[] = {0.0, 787814400.123456789, -12345.678901234567, 1e-9, 820000000.5};
    for (double seconds : samples) {
        QJsonObject object{{"date", fromTimestamp(Timestamp{seconds})}};
        const QJsonObject back = QJsonDocument::fromJson(compact(object)).object();
        const auto read = toTimestamp(back.value("date"));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->secondsSinceReferenceDate, seconds);
        EXPECT_EQ(compact(QJsonObject{{"date", fromTimestamp(*read)}}), compact(object));
    }
}

TEST(JsonFormat, TimestampConvertsToUnixTime)
{
    // Timestamp counts seconds from a fixed UTC midnight, so zero maps to that instant and one day
    // later to 86400.
    EXPECT_EQ(Timestamp{0}.toDateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(Timestamp::fromDateTime(QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC)).secondsSinceReferenceDate,
              86400.0);
}

TEST(JsonFormat, ReadersDoNotCoerce)
{
    // Each reader returns empty for a JSON value of another type, even text that holds a number.
    // toInteger also rejects fractions and values outside its inclusive bounds, while 10.0 passes
    // because it is whole and equals the upper bound.
    EXPECT_FALSE(toString(QJsonValue(3)));
    EXPECT_FALSE(toDouble(QJsonValue("3")));
    EXPECT_FALSE(toBool(QJsonValue(1)));
    EXPECT_FALSE(toString(QJsonValue(QJsonValue::Null)));
    EXPECT_FALSE(toInteger(QJsonValue(3.5), 0, 10));
    EXPECT_FALSE(toInteger(QJsonValue(11), 0, 10));
    EXPECT_FALSE(toInteger(QJsonValue(-1), 0, 10));
    EXPECT_EQ(toInteger(QJsonValue(10.0), 0, 10), 10);
    EXPECT_FALSE(toTimestamp(QJsonValue("787814400")));
}

TEST(JsonFormat, ObjectReaderRecordsFirstFailureAndIgnoresUnknownKeys)
{
    const QJsonObject object{{"name", "x"}, {"count", "3"}, {"extra", true}, {"gone", QJsonValue::Null}};
    ObjectReader reader(object);
    EXPECT_EQ(reader.requiredString("name"), QStringLiteral("x"));
    // Null and absent both read as no value for an optional and leave ok() true.
    EXPECT_FALSE(reader.optionalString("gone"));
    EXPECT_FALSE(reader.optionalString("missing"));
    EXPECT_TRUE(reader.ok());
    // A string where an integer is required fails the reader, and the later missing required key
    // fails too, but failedKey() keeps the first.
    reader.requiredInteger("count", 0, 100);
    reader.requiredString("missing");
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.failedKey(), QStringLiteral("count"));
}

TEST(JsonFormat, OptionalOfWrongTypeFailsTheReading)
{
    // Unlike null or absence, a present value of the wrong type fails even an optional read.
    ObjectReader reader(QJsonObject{{"modeName", 5}});
    EXPECT_FALSE(reader.optionalString("modeName"));
    EXPECT_FALSE(reader.ok());
}

TEST(JsonFormat, IntegersOutsideTheRangeOrOutside64BitsAreRejected)
{
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        QJsonValue value;
        std::optional<qint64> expected;
    };
    // 2^63 is one past the largest qint64 and is refused, while -2^63 is exactly the smallest.
    // 9223372036854774784 is 2^63 - 1024, the largest double below 2^63.
    const Case cases[] = {
        {"2^63 as a double", QJsonValue(9223372036854775808.0), std::nullopt},
        {"-2^63 as a double", QJsonValue(-9223372036854775808.0), lowest},
        {"just below 2^63", QJsonValue(9223372036854774784.0), 9223372036854774784},
        {"1e300", QJsonValue(1e300), std::nullopt},
        {"-1e300", QJsonValue(-1e300), std::nullopt},
        {"infinity", QJsonValue(infinity), std::nullopt},
        {"NaN", QJsonValue(nan), std::nullopt},
        {"largest integer", QJsonValue(highest), highest},
        {"smallest integer", QJsonValue(lowest), lowest},
        {"largest integer read from text", QJsonDocument::fromJson("[9223372036854775807]").array().at(0), highest},
        {"2^64 read from text", QJsonDocument::fromJson("[18446744073709551616]").array().at(0), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toInteger(c.value, lowest, highest), c.expected) << c.name;

    // The bounds are compared exactly, not through a double.
    EXPECT_FALSE(toInteger(QJsonValue(highest), lowest, highest - 1));
    // highest and highest - 1 round to the same double, 2^63, so only an exact integer comparison
    // tells the rejection just above from this acceptance.
    EXPECT_EQ(toInteger(QJsonValue(highest - 1), lowest, highest - 1), highest - 1);
    EXPECT_FALSE(toInteger(QJsonValue(1e300), 0, 10));
}

TEST(JsonFormat, ParsingKeepsAByteOrderMarkThatStartsAString)
{
    const QString mark = QStringLiteral("\uFEFF");
    const QJsonObject original{
        {mark + QStringLiteral("ключ"), mark + QStringLiteral("значение")},
        {QStringLiteral("ascii"), mark + QStringLiteral("text")},
        {QStringLiteral("mark"), mark},
        {QStringLiteral("twice"), mark + mark + QStringLiteral("x") + mark},
        {QStringLiteral("escaped quote"), QStringLiteral("\"") + mark},
        {QStringLiteral("list"), QJsonArray{mark + QStringLiteral("a"), QStringLiteral("b")}},
    };
    // The compact writer leaves a mark at the start of a string, so parseDocument must keep it
    // instead of stripping it as a leading document mark.
    const QByteArray bytes = QJsonDocument(original).toJson(QJsonDocument::Compact);
    EXPECT_EQ(parseDocument(bytes).object(), original);
    // With a byte-order mark before the document too; that one belongs to no string.
    EXPECT_EQ(parseDocument("\xEF\xBB\xBF" + bytes).object(), original);
}

TEST(JsonFormat, ParsingLeavesWhatIsNotJsonNotJson)
{
    // Each input is invalid only because of a mark: after the document, between tokens, after a
    // backslash, or doubled at the start.
    const QByteArray invalid[] = {
        "{\"a\": \"x\"}\xEF\xBB\xBF",         // a mark after the document
        "{\"a\":\xEF\xBB\xBF \"x\"}",         // a mark between tokens
        "{\"a\": \"\\\xEF\xBB\xBF\"}",        // a backslash before the mark is no escape
        "\xEF\xBB\xBF\xEF\xBB\xBF{\"a\": 1}", // only one mark may lead
    };
    for (const QByteArray &bytes : invalid) {
        QJsonParseError error{};
        parseDocument(bytes, &error);
        EXPECT_NE(error.error, QJsonParseError::NoError) << bytes.toStdString();
    }
}
