/*
 * Pins the string and JSON forms of the mode types. A ModeChoice is either a built-in
 * ProcessingMode, written as its raw value, or a custom mode, written as "custom:" plus an
 * upper-case UUID. fromId accepts only those exact forms and normalizes a lower-case UUID, and
 * id() and fromId must round-trip. The remaining tests fix ProcessingMode's raw values, titles and
 * order, how CustomMode names, validates and reads itself from JSON, how a Version picks its
 * label, and when ProcessingRequests are equal.
 */
#include "base/JsonFormat.h"
#include "core/modes/CustomMode.h"
#include "core/modes/ModeChoice.h"
#include "core/modes/ProcessingRequest.h"
#include "core/modes/Version.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {
// Two spellings of one UUID, used to show that parsing ignores UUID case while output is upper
// case.
const QString upperUuid = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const QString lowerUuid = upperUuid.toLower();
} // namespace

TEST(ModeChoice, ReadsStringForms)
{
    struct Case {
        QString text;
        std::optional<QString> expectedId; // none: not a choice
    };
    // The prefix and raw values are case-sensitive. Braces, a space after the colon, or an empty
    // or malformed UUID make the text no choice.
    const Case cases[] = {
        {"asIs", "asIs"},
        {"postirony", "postirony"},
        {"custom:" + upperUuid, "custom:" + upperUuid},
        {"custom:" + lowerUuid, "custom:" + upperUuid},
        {"Cleanup", std::nullopt},
        {"ASIS", std::nullopt},
        {"", std::nullopt},
        {"custom:", std::nullopt},
        {"custom:not-a-uuid", std::nullopt},
        {"Custom:" + upperUuid, std::nullopt},
        {"custom:{" + upperUuid + "}", std::nullopt},
        {"custom: " + upperUuid, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto choice = ModeChoice::fromId(c.text);
        // ASSERT ends the test at the first case whose acceptance differs, so the id check below
        // only runs when both sides hold a value.
        ASSERT_EQ(choice.has_value(), c.expectedId.has_value()) << c.text.toStdString();
        if (choice) {
            EXPECT_EQ(choice->id(), *c.expectedId) << c.text.toStdString();
        }
    }
}

TEST(ModeChoice, CustomStringFormHas43Characters)
{
    // Seven characters of "custom:" plus 36 of the hyphenated UUID give 43.
    EXPECT_EQ(ModeChoice::custom(QUuid::createUuid()).id().size(), 43);
    EXPECT_EQ(ModeChoice::builtIn(ProcessingMode::postirony).id(), QStringLiteral("postirony"));
}

TEST(ModeChoice, EveryChoiceReadsBackItself)
{
    QList<ModeChoice> choices;
    // Covers every built-in mode plus one random custom mode.
    for (auto mode : ProcessingMode::allCases())
        choices.append(ModeChoice::builtIn(mode));
    choices.append(ModeChoice::custom(QUuid::createUuid()));
    for (const ModeChoice &choice : choices)
        EXPECT_EQ(ModeChoice::fromId(choice.id()), choice);
}

TEST(ModeChoice, EqualityAndHashingAgree)
{
    const QUuid id = QUuid::fromString(upperUuid);
    EXPECT_EQ(ModeChoice::custom(id), *ModeChoice::fromId("custom:" + lowerUuid));
    EXPECT_NE(ModeChoice::builtIn(ProcessingMode::asIs), ModeChoice::builtIn(ProcessingMode::cleanup));
    EXPECT_NE(ModeChoice::builtIn(ProcessingMode::asIs), ModeChoice::custom(id));
    EXPECT_EQ(ModeChoice::defaultMode(), ModeChoice::builtIn(ProcessingMode::asIs));

    // Four insertions leave two entries because the custom pair and the prompt pair are each
    // equal, which needs equal values to hash alike.
    QSet<ModeChoice> set{ModeChoice::custom(id), *ModeChoice::fromId("custom:" + lowerUuid),
                         ModeChoice::builtIn(ProcessingMode::prompt), ModeChoice::builtIn(ProcessingMode::prompt)};
    EXPECT_EQ(set.size(), 2);
}

TEST(ProcessingMode, RawValuesTitlesAndOrder)
{
    const struct {
        ProcessingMode mode;
        const char *raw;
        const char *title;
    } table[] = {
        {ProcessingMode::asIs, "asIs", "Как есть"},
        {ProcessingMode::cleanup, "cleanup", "Чистка"},
        {ProcessingMode::prompt, "prompt", "Для ИИ"},
        {ProcessingMode::postirony, "postirony", "Постирония"},
    };
    // The table rows must follow the order allCases returns, since both are indexed by the same
    // position.
    const auto all = ProcessingMode::allCases();
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(ProcessingMode(all[i]), table[i].mode);
        EXPECT_EQ(table[i].mode.rawValue(), QString::fromUtf8(table[i].raw));
        EXPECT_EQ(table[i].mode.title(), QString::fromUtf8(table[i].title));
        EXPECT_EQ(ProcessingMode::fromRawValue(QString::fromUtf8(table[i].raw)), table[i].mode);
    }
    EXPECT_EQ(ProcessingMode(ProcessingMode::cleanup).summary(), QStringLiteral("Убрать паразиты, повторы и оговорки"));
}

TEST(CustomMode, DisplayNameAndUsability)
{
    // displayName trims whitespace and falls back to a fixed placeholder when nothing is left.
    // isUsable looks only at the instruction and is false when it is blank, whatever the name.
    EXPECT_EQ((CustomMode{QUuid::createUuid(), "  \n ", ""}).displayName(), QStringLiteral("Без названия"));
    EXPECT_EQ((CustomMode{QUuid::createUuid(), "  Письмо \n", ""}).displayName(), QStringLiteral("Письмо"));
    EXPECT_FALSE((CustomMode{QUuid::createUuid(), "x", " \n\t "}).isUsable());
    EXPECT_TRUE((CustomMode{QUuid::createUuid(), "", " Сократи "}).isUsable());
}

TEST(CustomMode, JsonRequiresAllThreeTextKeys)
{
    const CustomMode mode{QUuid::fromString(upperUuid), "Письмо", "Сделай вежливо"};
    EXPECT_EQ(CustomMode::fromJson(mode.toJson()), mode);

    // Each object lacks a key, has a non-text instruction, or has an id that is not a UUID; each
    // must decode to nothing.
    const char *unreadable[] = {
        R"({"name":"a","instruction":"b"})",
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","instruction":"b"})",
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"a","instruction":5})",
        R"({"id":"nope","name":"a","instruction":"b"})",
    };
    for (const char *text : unreadable)
        EXPECT_FALSE(CustomMode::fromJson(QJsonDocument::fromJson(text).object())) << text;

    // Extra keys are ignored, and a lower-case id reads as the same UUID.
    const auto withExtra = CustomMode::fromJson(
        QJsonDocument::fromJson(R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","name":"a","instruction":"b","x":1})")
            .object());
    ASSERT_TRUE(withExtra);
    EXPECT_EQ(withExtra->id, QUuid::fromString(upperUuid));
}

TEST(Version, Labels)
{
    const struct {
        std::optional<QString> modeID;
        std::optional<QString> modeName;
        QString expected;
    } cases[] = {
        {"prompt", "Старое имя", "Для ИИ"},
        {"custom:" + upperUuid, "Письмо", "Письмо"},
        {"custom:" + upperUuid, std::nullopt, "custom:" + upperUuid},
        {std::nullopt, std::nullopt, "Правка"},
        {"Prompt", std::nullopt, "Prompt"},
    };
    // A built-in id takes the mode's title even when an older name was stored. A custom id uses
    // the stored name, or else the raw id. No id gives a fixed label. An id fromId rejects, like
    // "Prompt", is shown as it is.
    for (const auto &c : cases) {
        Version v{QUuid::createUuid(), Timestamp{1}, c.modeID, c.modeName, "t"};
        EXPECT_EQ(v.label(), c.expected);
    }
}

TEST(ProcessingRequest, Equality)
{
    EXPECT_EQ(ProcessingRequest::builtIn(ProcessingMode::cleanup), ProcessingRequest::builtIn(ProcessingMode::cleanup));
    // A built-in request never equals a custom one, even when the custom text is the built-in's
    // raw value.
    EXPECT_NE(ProcessingRequest::builtIn(ProcessingMode::cleanup), ProcessingRequest::custom("cleanup"));
    EXPECT_EQ(ProcessingRequest::custom("a"), ProcessingRequest::custom("a"));
    EXPECT_NE(ProcessingRequest::custom("a"), ProcessingRequest::custom("b"));
}
