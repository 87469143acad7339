/*
 * Tests the trace switch and the timing lines it writes. TraceFixture builds a TraceLog over a
 * fake environment, an in-memory defaults store and a manual clock. Its sink factory counts its
 * calls and appends into one shared list, so a test sees both whether a sink was ever made and
 * what it received. recognitionTimingLine turns a recognition message and a wall time in seconds
 * into one summary line, and the table tests feed it malformed fields and numbers that do not fit
 * 64 bits.
 */
#include "core/trace/TraceLog.h"
#include "base/Clock.h"
#include "base/DefaultsStore.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

using namespace quorvel;

namespace {

struct RecordingSink : TraceSink {
    explicit RecordingSink(QStringList *lines) : lines(lines) {}
    void write(const QString &text) override { lines->append(text); }
    QStringList *lines;
};

struct TraceFixture {
    QStringList lines;
    int sinksMade = 0;
    MemoryDefaultsStore defaults;
    ManualClock clock;

    // The factory lambda captures this, so the fixture must outlive the log it makes. Each call
    // bumps sinksMade and returns a sink writing into lines.
    std::unique_ptr<TraceLog> make(const QProcessEnvironment &environment)
    {
        return std::make_unique<TraceLog>(
            environment, &defaults,
            [this] {
                ++sinksMade;
                return std::make_unique<RecordingSink>(&lines);
            },
            &clock);
    }
};

QProcessEnvironment environmentWith(std::optional<QString> trace)
{
    QProcessEnvironment environment;
    environment.insert("HOME", "/tmp");
    // Only QUORVEL_TRACE varies between environments; it is inserted only when a value is given,
    // so nullopt means the variable is absent.
    if (trace)
        environment.insert("QUORVEL_TRACE", *trace);
    return environment;
}

} // namespace

TEST(TraceLog, OffWritesNothingAndMakesNoLogger)
{
    TraceFixture f;
    auto log = f.make(environmentWith(std::nullopt));
    log->write("line");
    log->recognitionTiming(QJsonObject{}, f.clock.now());
    EXPECT_FALSE(log->isEnabled());
    // When tracing is off, the factory is never called, rather than a sink being made and left
    // unused.
    EXPECT_EQ(f.sinksMade, 0);
    EXPECT_TRUE(f.lines.isEmpty());
}

TEST(TraceLog, SwitchSources)
{
    const struct {
        std::optional<QString> environment;
        std::optional<bool> defaultsFlag;
        bool expected;
    } cases[] = {
        {std::nullopt, std::nullopt, false}, {std::nullopt, false, false},       {std::nullopt, true, true},
        {QString(""), false, true},          {QString("0"), std::nullopt, true},
    };
    // When the variable is set, it decides whatever its value: empty or 0 both turn tracing on,
    // even over a false flag. When it is absent, the defaults flag decides, and a missing flag
    // means off.
    for (const auto &c : cases) {
        TraceFixture f;
        if (c.defaultsFlag)
            f.defaults.setValue("trace", *c.defaultsFlag);
        EXPECT_EQ(f.make(environmentWith(c.environment))->isEnabled(), c.expected);
    }
}

TEST(TraceLog, SwitchIsReadOnce)
{
    TraceFixture f;
    auto log = f.make(environmentWith(std::nullopt));
    EXPECT_FALSE(log->isEnabled());
    // Changing the flag after construction has no effect, because the log takes its switch when it
    // is built.
    f.defaults.setValue("trace", true);
    EXPECT_FALSE(log->isEnabled());
    log->write("still off");
    EXPECT_TRUE(f.lines.isEmpty());
}

TEST(TraceLog, OnWritesThroughOneLogger)
{
    TraceFixture f;
    auto log = f.make(environmentWith(QString()));
    log->write("a");
    log->write("b");
    // Both writes go through the single sink the factory made.
    EXPECT_EQ(f.sinksMade, 1);
    EXPECT_EQ(f.lines, (QStringList{"a", "b"}));
}

TEST(TraceLog, RecognitionTimingLine)
{
    TraceFixture f;
    auto log = f.make(environmentWith(QString()));
    const QDateTime start = f.clock.now();
    f.clock.advance(std::chrono::milliseconds(1234));
    const auto message =
        QJsonDocument::fromJson(
            R"({"total_audio_proc_ms":850,"tokens":[{"is_final":true},{"is_final":false},{"text":"x"}]})")
            .object();
    log->recognitionTiming(message, start);
    // The clock moved 1234 ms, shown as wall=1.23 with two decimals. proc copies
    // total_audio_proc_ms, and final is -1 because final_audio_proc_ms is absent. Here two of the
    // three tokens lack a true is_final, and tailTokens is 2.
    EXPECT_EQ(f.lines, QStringList{"soniox wall=1.23 proc=850 final=-1 tailTokens=2"});
}

TEST(TraceLog, TimingLineOfOddMessages)
{
    const struct {
        const char *json;
        const char *expected;
    } cases[] = {
        {"{}", "soniox wall=0.50 proc=-1 final=-1 tailTokens=0"},
        {R"({"tokens":"x","final_audio_proc_ms":12})", "soniox wall=0.50 proc=-1 final=12 tailTokens=0"},
        {R"({"total_audio_proc_ms":1.5,"tokens":[{"is_final":"true"}]})",
         "soniox wall=0.50 proc=-1 final=-1 tailTokens=1"},
        {R"({"tokens":[{"is_final":false}, 3]})", "soniox wall=0.50 proc=-1 final=-1 tailTokens=0"},
    };
    // A string tokens field counts as no tokens. A fractional proc and a string is_final are not
    // taken as a number or a true flag. An array holding a non-object element yields tailTokens 0,
    // even beside a token marked false.
    for (const auto &c : cases)
        EXPECT_EQ(recognitionTimingLine(QJsonDocument::fromJson(c.json).object(), 0.5), QString::fromLatin1(c.expected))
            << c.json;
}

TEST(TraceLog, TimingLineOfNumbersBeyond64Bits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        QJsonValue proc;
        const char *expected;
    } cases[] = {
        {"NaN", QJsonValue(nan), "proc=-1"},
        {"infinity", QJsonValue(infinity), "proc=-1"},
        {"minus infinity", QJsonValue(-infinity), "proc=-1"},
        {"1e300", QJsonValue(1e300), "proc=-1"},
        {"-1e300", QJsonValue(-1e300), "proc=-1"},
        {"2^63", QJsonValue(9223372036854775808.0), "proc=-1"},
        {"-2^63", QJsonValue(-9223372036854775808.0), "proc=-9223372036854775808"},
        {"a negative integer", QJsonValue(-5), "proc=-5"},
        {"the largest integer", QJsonValue(std::numeric_limits<qint64>::max()), "proc=9223372036854775807"},
    };
    // proc must be a whole number that fits qint64. NaN, both infinities, ±1e300 and 2^63 all give
    // -1. -2^63, exactly the qint64 minimum, and the qint64 maximum print as themselves.
    for (const auto &c : cases) {
        const QString line = recognitionTimingLine(QJsonObject{{"total_audio_proc_ms", c.proc}}, 0.5);
        EXPECT_EQ(line, QStringLiteral("soniox wall=0.50 %1 final=-1 tailTokens=0").arg(QLatin1String(c.expected)))
            << c.name;
    }
}
