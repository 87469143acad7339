/*
 * Tests parseServerMessage, which applies one server message to a running RecognitionState. A
 * parameterized table feeds a sequence of messages into one state and checks final, live and
 * finished after each message. Another test checks that any error_code throws a server error
 * carrying the value's text and changes nothing. A fuzz test feeds deep nesting, overflowing
 * numbers, broken surrogates and thousands of random byte mutations, and accepts only server
 * errors and valid UTF-16 text.
 */
#include "engine/recognition/ServerMessage.h"
#include "engine/recognition/RecognitionError.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The expected state after this message is applied to the state left by the earlier steps.
// finished defaults to false, so most rows omit it.
struct Step {
    QByteArray message;
    QString final;
    QString live;
    bool finished = false;
};

struct Parsing {
    const char *name;
    QList<Step> steps;
};

void PrintTo(const Parsing &parsing, std::ostream *os)
{
    *os << parsing.name;
}

class ServerMessageTest : public ::testing::TestWithParam<Parsing> {};

TEST_P(ServerMessageTest, AppliesEachMessageToTheRunningState)
{
    RecognitionState state;
    // A non-empty starting final shows that final tokens are appended to it. live, by contrast, is
    // replaced by every message, as the second step of final_then_live shows by clearing it with a
    // token-less message.
    state.final = QStringLiteral("Было ");
    for (const Step &step : GetParam().steps) {
        parseServerMessage(step.message, state);
        EXPECT_EQ(state.final, step.final) << step.message.toStdString();
        EXPECT_EQ(state.live, step.live) << step.message.toStdString();
        EXPECT_EQ(state.finished, step.finished) << step.message.toStdString();
    }
}

// The rows show the following rules. The tokens "<end>" and "<fin>" are dropped while "<a" is
// kept. A token without string text is skipped. An is_final that is not the boolean true makes the
// token live. A single non-object token discards the whole message's tokens but still clears live.
// A message that is not an object leaves everything unchanged. finished only becomes true on a
// boolean and never turns back. Text with a lone surrogate or invalid UTF-8 voids the message.
INSTANTIATE_TEST_SUITE_P(
    Messages, ServerMessageTest,
    ::testing::Values(
        Parsing{"final_then_live",
                {{R"({"tokens":[{"text":"при","is_final":true},{"text":"вет","is_final":false}]})", "Было при", "вет"},
                 {R"({"total_audio_proc_ms":10})", "Было при", ""}}},
        Parsing{"markup_is_skipped",
                {{R"({"tokens":[{"text":"<end>","is_final":true},{"text":"<fin>"},{"text":"<a","is_final":true},)"
                  R"({"text":"b>"}]})",
                  "Было <a", "b>"}}},
        Parsing{"text_and_flag_types",
                {{R"({"tokens":[{"is_final":true},{"text":5,"is_final":true},{"text":"x","is_final":"true"},)"
                  R"({"text":"y","is_final":1},{"text":"z","is_final":true}]})",
                  "Было z", "xy"}}},
        Parsing{"one_non_object_token_voids_all",
                {{R"({"tokens":[{"text":"a","is_final":false}]})", "Было ", "a"},
                 {R"({"tokens":[{"text":"b","is_final":true},"c"]})", "Было ", ""}}},
        Parsing{"not_an_object_changes_nothing",
                {{R"({"tokens":[{"text":"a"}]})", "Было ", "a"},
                 {"[1,2]", "Было ", "a"},
                 {"not json", "Было ", "a"},
                 {"", "Было ", "a"},
                 {"\"text\"", "Было ", "a"}}},
        Parsing{"finished_is_sticky_and_boolean_only",
                {{R"({"finished":1})", "Было ", ""},
                 {R"({"tokens":[{"text":"a","is_final":true}],"finished":true})", "Было a", "", true},
                 {R"({"finished":false})", "Было a", "", true}}},
        Parsing{"invalid_text_is_not_json",
                {{R"({"tokens":[{"text":"a"}]})", "Было ", "a"},
                 {R"({"tokens":[{"text":"\ud800","is_final":true}]})", "Было ", "a"},
                 {"{\"tokens\":[{\"text\":\"\xff\xfe\",\"is_final\":true}]}", "Было ", "a"},
                 {R"({"tokens":[{"text":"\ud83d\ude00","is_final":true}]})", "Было 😀", ""}}}),
    [](const ::testing::TestParamInfo<Parsing> &info) { return std::string(info.param.name); });

// code is the text the thrown server error must carry.
struct ErrorCode {
    QByteArray message;
    QString code;
};

TEST(ServerMessageErrorTest, AnErrorCodeFailsWithItsTextAndAppliesNothing)
{
    // The expected code is the value's text. Strings stay as they are, and numbers are printed as
    // numbers, so 1e300 becomes "1e+300". null, true and objects appear as compact JSON. The first
    // case shows that error_code wins over tokens and finished in the same message.
    const QList<ErrorCode> cases = {
        {R"({"error_code":"busy","tokens":[{"text":"a","is_final":true}],"finished":true})", "busy"},
        {R"({"error_code":429})", "429"},
        {R"({"error_code":-7})", "-7"},
        {R"({"error_code":4.5})", "4.5"},
        {R"({"error_code":1e300})", "1e+300"},
        {R"({"error_code":""})", ""},
        {R"({"error_code":null})", "null"},
        {R"({"error_code":true})", "true"},
        {R"({"error_code":{"a":[1]}})", R"({"a":[1]})"},
    };
    for (const ErrorCode &c : cases) {
        RecognitionState state;
        try {
            parseServerMessage(c.message, state);
            ADD_FAILURE() << "no error for " << c.message.toStdString();
        } catch (const RecognitionError &error) {
            EXPECT_EQ(error, RecognitionError::server(c.code)) << c.message.toStdString();
        }
        // Compared with an empty Recognition, this shows that no tokens were applied before the
        // throw.
        EXPECT_EQ(state.recognition(), Recognition{}) << c.message.toStdString();
        EXPECT_FALSE(state.finished);
    }
}

// Hostile input never crashes, never throws anything but a server error, and never puts a broken
// surrogate into the text.
TEST(ServerMessageFuzzTest, SurvivesHostileInput)
{
    // These cover 100000-deep nesting, 5000-deep nested tokens, numbers that overflow a double, a
    // surrogate pair in reverse order, 4 MiB of leading whitespace and a 1 MiB string.
    QList<QByteArray> inputs = {
        QByteArray(100000, '[') + QByteArray(100000, ']'),
        "{\"tokens\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}",
        R"({"tokens":[{"text":"a","is_final":true}],"total_audio_proc_ms":1e999999})",
        R"({"error_code":1e999999})",
        R"({"tokens":[{"text":"\udc00\ud800","is_final":true}]})",
        QByteArray(4 * 1024 * 1024, ' ') + "{}",
        "{\"tokens\":[{\"text\":\"" + QByteArray(1 << 20, 'x') + "\"}]}",
    };
    // The fixed seed gives the same 3000 mutations on every run, so a failure reproduces.
    QRandomGenerator random(20261217);
    const QByteArray seed = R"({"tokens":[{"text":"слово","is_final":true},{"text":" ещё"}],"finished":false})";
    for (int i = 0; i < 3000; ++i) {
        QByteArray mutated = seed;
        // Each mutant overwrites 1 to 5 positions, since the upper bound is exclusive, with random
        // bytes. This can break the JSON syntax as well as the UTF-8 of the Cyrillic text.
        for (int k = 0, n = random.bounded(1, 6); k < n; ++k)
            mutated[random.bounded(mutated.size())] = char(random.bounded(256));
        inputs.append(mutated);
    }
    for (const QByteArray &input : std::as_const(inputs)) {
        RecognitionState state;
        try {
            parseServerMessage(input, state);
        } catch (const RecognitionError &error) {
            EXPECT_EQ(error.kind(), RecognitionError::Kind::server);
        }
        EXPECT_TRUE(state.final.isValidUtf16());
        EXPECT_TRUE(state.live.isValidUtf16());
    }
}

} // namespace
} // namespace quorvel
