/*
 * Checks the history codec's JSON form. encodeHistory writes a compact array with its keys in a
 * fixed order and gives nullopt when a date is not finite. decodeHistory accepts other key orders,
 * nulls and lower-case identifiers, and marks the result damaged whenever it drops a record.
 * Decoding and then re-encoding must reproduce the same bytes, numbers included. A number too
 * large for a double drops only the record that holds it, while input that is not JSON at all
 * yields no records.
 */
#include "core/history/HistoryCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvel;

namespace {

// Written in upper case, as the encoder writes them, so expected bytes can be spelled out
// literally.
const QUuid recordID = QUuid::fromString(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const QUuid versionID = QUuid::fromString(u"0A1B2C3D-4E5F-6789-ABCD-EF0123456789");

// Fills every optional member, uses non-ASCII text, and puts a mode identifier that contains the
// record's own identifier.
Transcript fullRecord()
{
    Version version{versionID, Timestamp{763123456.5}, QStringLiteral("custom:E621E1F8-C36C-495A-93FC-0C247A3E6E5F"),
                    QStringLiteral("Письмо"), QStringLiteral("Добрый день")};
    return Transcript{recordID, Timestamp{763123400.125}, QStringLiteral("добрый день"), 3.25, {version}, versionID,
                      true};
}

} // namespace

TEST(HistoryCodec, WritesKeysInTheirFixedOrderCompactly)
{
    // In a version, modeName comes before mode, and non-ASCII text is written as raw UTF-8 without
    // escapes.
    const QByteArray expected =
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":763123400.125,)"
        R"("text":"добрый день","duration":3.25,"versions":[{"id":"0A1B2C3D-4E5F-6789-ABCD-EF0123456789",)"
        R"("date":763123456.5,"text":"Добрый день","modeName":"Письмо",)"
        R"("mode":"custom:E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}],)"
        R"("selectedVersionID":"0A1B2C3D-4E5F-6789-ABCD-EF0123456789","cancelled":true}])";
    EXPECT_EQ(encodeHistory({fullRecord()}), expected);
}

TEST(HistoryCodec, LeavesOutAbsentOptionalsButAlwaysWritesVersionsAndCancelled)
{
    // An absent duration and selectedVersionID are left out. A whole date such as 700000000 is
    // written with no fraction and no exponent.
    Transcript bare{recordID, Timestamp{700000000}, QStringLiteral("x"), std::nullopt, {}, std::nullopt, false};
    EXPECT_EQ(
        encodeHistory({bare}),
        QByteArray(
            R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":700000000,"text":"x","versions":[],"cancelled":false}])"));
    // An empty list still encodes, as "[]", and not as nullopt.
    EXPECT_EQ(encodeHistory({}), QByteArray("[]"));
}

TEST(HistoryCodec, ReadsBackWhatItWrote)
{
    Transcript awkward = fullRecord();
    // Quote, backslash, slash, tab, newline and the control character 0x01 all need escaping, or
    // may be escaped. The emoji is a joined sequence of several code points.
    awkward.text = QStringLiteral("кавычки \" и \\ слэш / табуляция\tперевод\nстроки \x01 и эмодзи "
                                  "👨‍👩‍👧");
    // 0.1 + 0.2 is 0.30000000000000004 as a double, so the writer needs all 17 significant digits
    // for it to read back equal.
    awkward.date = Timestamp{0.1 + 0.2};
    awkward.duration = 1e-7;
    // A version with no mode, no name and empty text, dated far beyond any real date.
    awkward.versions.append(Version{QUuid::createUuid(), Timestamp{-1.5e300}, std::nullopt, std::nullopt, QString()});
    // The texts begin with U+FEFF, so a byte-order mark inside a string must survive. The musical
    // symbol lies outside the BMP and is a surrogate pair in QString.
    awkward.versions.append(Version{QUuid::createUuid(), Timestamp{1}, QStringLiteral("asIs"),
                                    QStringLiteral("\uFEFFимя"),
                                    QStringLiteral("\uFEFFтекст с меткой порядка байтов, 𝄞 и ASCII")});
    const QList<Transcript> items{awkward, fullRecord()};

    const std::optional<QByteArray> bytes = encodeHistory(items);
    ASSERT_TRUE(bytes);
    const DecodedHistory decoded = decodeHistory(*bytes);
    EXPECT_FALSE(decoded.damaged);
    EXPECT_EQ(decoded.items, items);
    // A second pass changes no byte, dates and durations included.
    EXPECT_EQ(encodeHistory(decoded.items), bytes);
}

TEST(HistoryCodec, KeepsTheBytesOfAFileItWroteThroughALoadAndASave)
{
    const QByteArray file =
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":789012345.678901,"text":"a","duration":12.3456789,)"
        R"("versions":[{"id":"0A1B2C3D-4E5F-6789-ABCD-EF0123456789","date":789012399.1,"text":"b","mode":"prompt"}],)"
        R"("cancelled":false},{"id":"0A1B2C3D-4E5F-6789-ABCD-EF0123456780","date":1e+21,"text":"\u001f","versions":[],"cancelled":true}])";
    EXPECT_EQ(encodeHistory(decodeHistory(file).items), file);
}

// Every date the writer emits reads back as the same double: a whole one past 2^53 keeps an exponent.
TEST(HistoryCodec, DatesReadBackEqual)
{
    // These straddle 2^53 = 9007199254740992, above which doubles are spaced by 2, so
    // 9007199254740994 is the next one. The list also includes the largest finite double and the
    // two smallest positive ones.
    const double cases[] = {0,
                            -1,
                            -763123400.125,
                            9007199254740991.0,
                            9007199254740992.0,
                            9007199254740994.0,
                            -9007199254740994.0,
                            1e20,
                            1.2345678901234567e20,
                            -1.2345678901234567e20,
                            1.7976931348623157e308,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min()};
    for (const double date : cases) {
        Transcript record = fullRecord();
        record.date = Timestamp{date};
        record.versions[0].date = Timestamp{date};
        // The duration runs through the same magnitudes, without their signs.
        record.duration = std::fabs(date);
        const std::optional<QByteArray> bytes = encodeHistory({record});
        ASSERT_TRUE(bytes);
        const DecodedHistory decoded = decodeHistory(*bytes);
        EXPECT_FALSE(decoded.damaged) << date << " written as " << bytes->toStdString();
        ASSERT_EQ(decoded.items.size(), 1) << date;
        EXPECT_EQ(decoded.items[0], record) << date << " written as " << bytes->toStdString();
        // Qt's reader agrees.
        const QJsonValue qtDate = QJsonDocument::fromJson(*bytes).array().at(0).toObject().value("date");
        EXPECT_EQ(qtDate.toDouble(), date) << bytes->toStdString();
    }
}

// A date another program wrote as a bare integer past 64 bits reads as the double it stands for.
TEST(HistoryCodec, AnIntegerPast64BitsInADateReadsAsADouble)
{
    // 123456789012345667584 is beyond 18446744073709551615, the largest 64-bit unsigned value, so
    // only a double can hold it.
    const QByteArray file =
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":123456789012345667584,"text":"a","versions":[],)"
        R"("cancelled":false}])";
    const DecodedHistory decoded = decodeHistory(file);
    EXPECT_FALSE(decoded.damaged);
    ASSERT_EQ(decoded.items.size(), 1);
    EXPECT_EQ(decoded.items[0].date.secondsSinceReferenceDate, 1.2345678901234567e20);
    // Written back in exponent form, as the encoder writes any double.
    EXPECT_TRUE(encodeHistory(decoded.items)->contains(R"("date":1.2345678901234567e+20)"));
}

TEST(HistoryCodec, NonFiniteNumbers)
{
    Transcript record = fullRecord();
    // An infinite duration is dropped as if it were never measured, and the record is still
    // written.
    record.duration = std::numeric_limits<double>::infinity();
    const std::optional<QByteArray> bytes = encodeHistory({record});
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(bytes->contains("duration"));

    // A NaN date, on the other hand, makes the whole encoding fail.
    record.date = Timestamp{std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(encodeHistory({record}), std::nullopt);

    record = fullRecord();
    // The same applies to a date inside a version.
    record.versions[0].date = Timestamp{std::numeric_limits<double>::infinity()};
    EXPECT_EQ(encodeHistory({record}), std::nullopt);
}

TEST(HistoryCodec, ReadsOtherKeyOrdersNullsAndLowerCaseIdentifiers)
{
    // Keys in reverse order, a null for every optional member and for versions and cancelled, an
    // identifier in lower case, and an unknown nested member.
    const QByteArray file =
        R"([{"cancelled":null,"selectedVersionID":null,"duration":null,"versions":null,"text":"t","date":5,)"
        R"("id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","extra":{"ignored":true}}])";
    const DecodedHistory decoded = decodeHistory(file);
    EXPECT_FALSE(decoded.damaged);
    ASSERT_EQ(decoded.items.size(), 1);
    // A null versions reads as an empty list and a null cancelled reads as false.
    EXPECT_EQ(decoded.items[0],
              (Transcript{recordID, Timestamp{5}, QStringLiteral("t"), std::nullopt, {}, std::nullopt, false}));
}

// The decoder must read exactly size() bytes, wherever the data sits in its allocation.
TEST(HistoryCodec, ReadsBytesWhateverRoomTheirBufferHasAroundThem)
{
    const QByteArray file = *encodeHistory({fullRecord()});
    QByteArray roomAfter;
    // The capacity goes past the data, so unused bytes follow it.
    roomAfter.reserve(file.size() + 200);
    roomAfter.append(file);
    // Taking the leading spaces off may leave free room before the data in the same allocation.
    QByteArray roomBefore = QByteArray(100, ' ') + file;
    roomBefore.remove(0, 100);
    // Wraps file's bytes without copying, so this array has no storage of its own.
    const QByteArray exact = QByteArray::fromRawData(file.constData(), file.size());

    for (const QByteArray &bytes : {file, roomAfter, roomBefore, exact}) {
        const DecodedHistory decoded = decodeHistory(bytes);
        EXPECT_FALSE(decoded.damaged);
        EXPECT_EQ(decoded.items, QList<Transcript>{fullRecord()});
    }
}

TEST(HistoryCodec, AVersionWithNullModeReadsAsAnEditAndIsWrittenWithoutModeKeys)
{
    // An explicit null for mode, in a record that also has no cancelled key.
    const QByteArray file = R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":5,"text":"t","versions":[)"
                            R"({"id":"0A1B2C3D-4E5F-6789-ABCD-EF0123456789","date":6.5,"text":"x","mode":null}]}])";
    const DecodedHistory decoded = decodeHistory(file);
    ASSERT_EQ(decoded.items.size(), 1);
    ASSERT_EQ(decoded.items[0].versions.size(), 1);
    const Version &version = decoded.items[0].versions[0];
    EXPECT_FALSE(version.modeID);
    EXPECT_FALSE(version.modeName);
    // The label that stands for a version without a mode.
    EXPECT_EQ(version.label(), QStringLiteral("Правка"));
    EXPECT_EQ(
        *encodeHistory(decoded.items),
        QByteArray(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":5,"text":"t","versions":[)"
                   R"({"id":"0A1B2C3D-4E5F-6789-ABCD-EF0123456789","date":6.5,"text":"x"}],"cancelled":false}])"));
}

TEST(HistoryCodec, ARecordWithAnUnreadableVersionIsDropped)
{
    // Each version breaks one rule: no id, no date, a date as a string, no text, a numeric mode,
    // or a boolean modeName.
    const char *versions[] = {
        R"({"date":1,"text":"x"})",
        R"({"id":"0A1B2C3D-4E5F-6789-ABCD-EF0123456789","text":"x"})",
        R"({"id":"0A1B2C3D-4E5F-6789-ABCD-EF0123456789","date":"1","text":"x"})",
        R"({"id":"0A1B2C3D-4E5F-6789-ABCD-EF0123456789","date":1})",
        R"({"id":"0A1B2C3D-4E5F-6789-ABCD-EF0123456789","date":1,"text":"x","mode":3})",
        R"({"id":"0A1B2C3D-4E5F-6789-ABCD-EF0123456789","date":1,"text":"x","modeName":false})",
    };
    for (const char *version : versions) {
        const QByteArray file =
            QByteArray(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":5,"text":"t","versions":[)") + version +
            "]}," + R"({"id":"0A1B2C3D-4E5F-6789-ABCD-EF0123456780","date":5,"text":"kept"}])";
        const DecodedHistory decoded = decodeHistory(file);
        // A single bad version drops its whole record and marks the result damaged.
        EXPECT_TRUE(decoded.damaged) << version;
        ASSERT_EQ(decoded.items.size(), 1) << version;
        EXPECT_EQ(decoded.items[0].text, QStringLiteral("kept")) << version;
    }
}

TEST(HistoryCodec, ANumberBeyondTheReadersRangeDropsOnlyItsRecord)
{
    // Builds a minimal record and appends extra members inside its braces.
    const auto recordWith = [](const char *id, const char *extra) {
        return QByteArray(R"({"id":")") + id + R"(","date":5,"text":"т")" + extra + "}";
    };
    const char *a = "A0000000-0000-0000-0000-000000000001";
    const char *b = "B0000000-0000-0000-0000-000000000002";
    const char *c = "C0000000-0000-0000-0000-000000000003";
    // The UTF-8 byte-order mark. One is allowed before the array.
    const QByteArray bom = "\xEF\xBB\xBF";
    struct Case {
        const char *name;
        QByteArray file;
        qsizetype expectedRecords;
        bool damaged;
    };
    // Rules at work here: huge integers in members nobody reads are harmless; 1e400 overflows a
    // double and drops its record; text that is not JSON drops everything.
    const Case cases[] = {
        // Other members are ignored, whatever they hold: an integer beyond 64 bits loses nothing.
        {"an integer beyond 64 bits in an unread member",
         "[" + recordWith(a, "") + "," + recordWith(b, R"(,"extra":18446744073709551616)") + "," + recordWith(c, "") +
             "]",
         3, false},
        {"a 30-digit one", "[" + recordWith(a, R"(,"extra":123456789012345678901234567890)") + "]", 1, false},
        {"a negative one deep inside an unread member",
         "[" + recordWith(a, R"(,"x":{"y":[1,{"z":-99999999999999999999999}]})") + "," + recordWith(b, "") + "]", 2,
         false},
        {"one in a string", "[" + recordWith(a, R"(,"s":"123456789012345678901234567890")") + "]", 1, false},
        {"one beside 1e400",
         "[" + recordWith(a, R"(,"n":1e400)") + "," + recordWith(b, R"(,"n":123456789012345678901234567890)") + "]", 1,
         true},
        {"one inside a version",
         "[" +
             recordWith(
                 a, R"(,"versions":[{"id":"0A1B2C3D-4E5F-6789-ABCD-EF0123456789","date":1,"text":"v","n":1e999}])") +
             "," + recordWith(b, "") + "]",
         1, true},
        {"a duration of 1e400", "[" + recordWith(a, R"(,"duration":1e400)") + "," + recordWith(b, "") + "]", 1, true},
        {"several records with such numbers",
         "[" + recordWith(a, R"(,"n":1e400)") + "," + recordWith(b, R"(,"n":1e400)") + "," +
             recordWith(c, R"(,"s":"1e400 ]")") + "]",
         1, true},
        {"a byte-order mark before the array", bom + "[" + recordWith(a, "") + "," + recordWith(b, "") + "]", 2, false},
        {"a byte-order mark and a huge number",
         bom + "[" + recordWith(a, R"(,"n":1e400)") + " , " + recordWith(b, "") + "]", 1, true},
        // Not JSON at all, however the numbers look: nothing is read.
        {"a malformed number", "[" + recordWith(a, R"(,"n":01)") + "," + recordWith(b, R"(,"n":1e400)") + "]", 0, true},
        {"text after the array", "[" + recordWith(a, R"(,"n":1e400)") + "," + recordWith(b, "") + "]x", 0, true},
        {"an empty element", "[" + recordWith(a, R"(,"n":1e400)") + ",," + recordWith(b, "") + "]", 0, true},
        {"an unclosed array", "[" + recordWith(a, R"(,"n":1e400)") + "," + recordWith(b, ""), 0, true},
        {"two byte-order marks", bom + bom + "[" + recordWith(a, "") + "]", 0, true},
    };
    for (const Case &c : cases) {
        const DecodedHistory decoded = decodeHistory(c.file);
        EXPECT_EQ(decoded.items.size(), c.expectedRecords) << c.name;
        EXPECT_EQ(decoded.damaged, c.damaged) << c.name;
    }
}
