/*
 * Drives Inserter against a fake pasteboard and a manually advanced clock, checking which outcome
 * each insert reports, at what time, and what the clipboard holds at the paste keystroke and
 * afterwards. The fixture's Environment callbacks read fixture fields (trust, modifier release
 * time, front app, secure field, failure point), so each test sets those fields before it calls
 * insert. Time moves only through sleeper.advance, so the 30 ms modifier poll and the half-second
 * restore are checked to the millisecond. A death test requires the shared environment to be
 * installed before Inserter::shared is first called.
 */
#include "engine/insertion/Inserter.h"

#include "support/FakePasteboard.h"
#include "support/ManualSleeper.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

PasteboardItem plainItem(const QString &text)
{
    return PasteboardItem{{{QStringLiteral("text/plain"), text.toUtf8()}}};
}

// An entry with several formats in two items, as a rich copy leaves it.
const QList<PasteboardItem> richEntry = {
    PasteboardItem{{{QStringLiteral("text/plain"), QByteArrayLiteral("Привет")},
                    {QStringLiteral("text/html"), QByteArrayLiteral("<b>Привет</b>")},
                    {QStringLiteral("application/x-empty"), QByteArray()}}},
    PasteboardItem{{{QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)}}},
};

// What one insert call came to.
struct Delivery {
    // Empty until the completion runs; atMs is the manual clock then, beforeReturn says it ran
    // inside insert itself, and completions must end at exactly one.
    std::optional<InsertOutcome> outcome;
    qint64 atMs = -1;
    bool beforeReturn = false;
    int completions = 0;
};

class InserterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Inserter::Environment env;
        env.pasteboard = board;
        // The callbacks capture this, so a test that changes trusted, front, secure or failIn
        // after SetUp changes what the inserter sees.
        env.isTrusted = [this] { return trusted; };
        // A coroutine, so the throw for "field check" surfaces inside the delivery and must end in
        // copiedAfterFailure.
        env.focusedFieldIsSecure = [this]() -> QCoro::Task<bool> {
            if (failIn == "field check")
                throw std::runtime_error("the accessibility bus went away");
            co_return secure;
        };
        env.frontmostApp = [this] { return front; };
        env.ownProcess = ownProcess;
        // Held while no release time is set or the clock is before it: 0 means released from the
        // start; 400 means still held at the 390 ms poll.
        env.modifiersHeld = [this] { return !releasedAtMs || sleeper.elapsedMs() < *releasedAtMs; };
        env.pressPaste = [this] {
            if (failIn == "keystroke")
                throw std::runtime_error("no XTEST");
            ++pressed;
            // Records the board at the keystroke, which is what the target would paste.
            atPress = board->items();
        };
        // The inserter reads the time and sleeps through the sleeper, so nothing waits on real
        // time.
        inserter = std::make_unique<Inserter>(env, InserterTiming{.clock = &sleeper.clock, .sleep = sleeper.sleep()});
    }

    // The delivery is shared with the completion, so it stays valid when the completion runs
    // later, during sleeper.advance.
    std::shared_ptr<Delivery> insert(const QString &text, std::optional<qint32> expected = std::nullopt)
    {
        auto delivery = std::make_shared<Delivery>();
        inserter->insert(text, expected, [this, delivery](InsertOutcome outcome) {
            delivery->outcome = outcome;
            delivery->atMs = sleeper.elapsedMs();
            ++delivery->completions;
        });
        // Read right after insert returns: true only when the outcome was delivered synchronously.
        delivery->beforeReturn = delivery->outcome.has_value();
        return delivery;
    }

    std::shared_ptr<test::FakePasteboard> board = std::make_shared<test::FakePasteboard>();
    test::ManualSleeper sleeper;
    bool trusted = true;
    // When the modifiers come up; none: never.
    std::optional<qint64> releasedAtMs = 0;
    std::optional<qint32> front = 123;
    // This program's process: its windows never get the text.
    static constexpr qint32 ownProcess = 789;
    bool secure = false;
    // Where the system fails: "field check", "keystroke" or nowhere.
    std::string failIn;
    int pressed = 0;
    QList<PasteboardItem> atPress;
    std::unique_ptr<Inserter> inserter;
};

struct DecisionCase {
    const char *name;
    bool trusted;
    std::optional<qint64> releasedAtMs;
    std::optional<qint32> front;
    std::optional<qint32> expected;
    bool secure;
    InsertOutcome outcome;
    qint64 atMs;
};

void PrintTo(const DecisionCase &c, std::ostream *os)
{
    *os << c.name;
}

class InserterDecisionTest : public InserterTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(InserterDecisionTest, PastesOnlyWhenItCanAndSaysWhyNot)
{
    const DecisionCase &c = GetParam();
    trusted = c.trusted;
    releasedAtMs = c.releasedAtMs;
    front = c.front;
    secure = c.secure;
    // Old contents that an inserted outcome must bring back and any copy must replace.
    board->setString(QStringLiteral("before"));

    const auto delivery = insert(QStringLiteral("Текст диктовки"), c.expected);
    // Only the missing permission answers before insert returns; every other case answers later,
    // even at 0 ms.
    EXPECT_EQ(delivery->beforeReturn, c.outcome == InsertOutcome::copiedNoPermission);
    // Three seconds is past every delay in the cases, the longest being the 1.5 s modifier wait.
    sleeper.advance(3s);

    EXPECT_EQ(delivery->outcome, c.outcome);
    EXPECT_EQ(delivery->atMs, c.atMs);
    EXPECT_EQ(delivery->completions, 1);
    if (c.outcome == InsertOutcome::inserted) {
        EXPECT_EQ(pressed, 1);
        // At the keystroke the board held the marked transient item, and afterwards the old
        // contents were back.
        EXPECT_EQ(atPress, QList<PasteboardItem>{transientTextItem(QStringLiteral("Текст диктовки"))});
        EXPECT_EQ(board->items(), QList<PasteboardItem>{plainItem(QStringLiteral("before"))});
    } else {
        // A plain copy: exactly the text, no marker, and nothing comes back over it.
        EXPECT_EQ(pressed, 0);
        EXPECT_EQ(board->items(), QList<PasteboardItem>{plainItem(QStringLiteral("Текст диктовки"))});
    }
    EXPECT_FALSE(inserter->hasPendingRestore());
}

// Modifiers are polled every 30 ms, so a release at 400 ms is seen at 420 (14 × 30); still held,
// the inserter gives up at 1500 ms. An untrusted process gets copiedNoPermission even when the app
// and the field would also refuse, and a wrong app wins over a secure field.
INSTANTIATE_TEST_SUITE_P(
    Cases, InserterDecisionTest,
    ::testing::Values(
        DecisionCase{"untrusted", false, 0, 123, 123, false, InsertOutcome::copiedNoPermission, 0},
        DecisionCase{"untrusted_before_anything_else", false, std::nullopt, 456, 123, true,
                     InsertOutcome::copiedNoPermission, 0},
        DecisionCase{"nothing_held_no_app_expected", true, 0, 456, std::nullopt, false, InsertOutcome::inserted, 0},
        DecisionCase{"no_app_expected_none_in_front", true, 0, std::nullopt, std::nullopt, false,
                     InsertOutcome::inserted, 0},
        // Polled every 30 ms: the first poll after the release pastes.
        DecisionCase{"modifiers_released_at_0_4_s", true, 400, 123, 123, false, InsertOutcome::inserted, 420},
        DecisionCase{"modifiers_still_held_at_1_5_s", true, std::nullopt, 123, 123, false,
                     InsertOutcome::copiedModifiersHeld, 1500},
        DecisionCase{"expected_app_in_front", true, 0, 123, 123, false, InsertOutcome::inserted, 0},
        DecisionCase{"other_app_in_front", true, 0, 456, 123, false, InsertOutcome::copiedAppChanged, 0},
        DecisionCase{"no_app_in_front", true, 0, std::nullopt, 123, false, InsertOutcome::copiedAppChanged, 0},
        DecisionCase{"secure_field_in_the_expected_app", true, 0, 123, 123, true, InsertOutcome::copiedSecureField, 0},
        DecisionCase{"app_checked_before_the_field", true, 0, 456, 123, true, InsertOutcome::copiedAppChanged, 0},
        // The panel kept the keyboard through the dictation: it is in front, as expected or not.
        DecisionCase{"own_window_in_front_as_expected", true, 0, 789, 789, false, InsertOutcome::copiedAppChanged, 0},
        DecisionCase{"own_window_in_front_no_app_expected", true, 0, 789, std::nullopt, false,
                     InsertOutcome::copiedAppChanged, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InserterTest, PutsEveryFormatBackHalfASecondAfterThePaste)
{
    board->writeItems(richEntry);
    const auto delivery = insert(QStringLiteral("текст"));
    // Lets the steps due at time zero run, up to the keystroke.
    sleeper.advance(0ms);
    ASSERT_EQ(delivery->outcome, InsertOutcome::inserted);
    EXPECT_EQ(board->items(), QList<PasteboardItem>{transientTextItem(QStringLiteral("текст"))});
    EXPECT_EQ(atPress, board->items());

    // At 499 ms the pasted text is still there; the restore falls due at exactly 500 ms.
    sleeper.advance(499ms);
    EXPECT_EQ(board->text(), QStringLiteral("текст"));
    EXPECT_TRUE(inserter->hasPendingRestore());
    sleeper.advance(1ms);
    EXPECT_EQ(board->items(), richEntry);
    EXPECT_FALSE(inserter->hasPendingRestore());
}

struct TakenCase {
    const char *name;
    // When the paste's target takes the text; none: never.
    std::optional<qint64> takenAtMs;
    // Absolute time on the manual clock at which the old contents must be back.
    qint64 restoredAtMs;
};

void PrintTo(const TakenCase &c, std::ostream *os)
{
    *os << c.name;
}

class InserterTakenTest : public InserterTest, public ::testing::WithParamInterface<TakenCase> {};

// On a loaded machine the target can handle the keystroke seconds later; the old contents coming back
// first would leave it nothing, or the old contents, to paste.
TEST_P(InserterTakenTest, PutsTheOldContentsBackOnlyOnceTheTargetHasTakenTheText)
{
    const TakenCase &c = GetParam();
    // The fake board reports the text as taken only when takeText is called.
    board->tellWhenTheTextIsTaken();
    board->writeItems(richEntry);
    const auto delivery = insert(QStringLiteral("текст"));
    sleeper.advance(0ms);
    ASSERT_EQ(delivery->outcome, InsertOutcome::inserted);
    if (c.takenAtMs) {
        sleeper.advance(std::chrono::milliseconds(*c.takenAtMs));
        board->takeText();
    }

    // Moves to one millisecond before the restore: for taken_after_two_seconds, 2030 − 2010 − 1 =
    // 19 ms, reaching 2029.
    sleeper.advance(std::chrono::milliseconds(c.restoredAtMs - sleeper.elapsedMs() - 1));
    EXPECT_EQ(board->text(), QStringLiteral("текст"));
    EXPECT_TRUE(inserter->hasPendingRestore());
    sleeper.advance(1ms);
    EXPECT_EQ(board->items(), richEntry);
    EXPECT_FALSE(inserter->hasPendingRestore());
}

// After 500 ms the board is asked every 30 ms, so a take at 2010 is seen at 2030 (500 + 51 × 30);
// a text never taken is restored anyway at 5000 ms.
INSTANTIATE_TEST_SUITE_P(Cases, InserterTakenTest,
                         ::testing::Values(TakenCase{"taken_at_once", 0, 500},
                                           // Asked every 30 ms after the half second.
                                           TakenCase{"taken_after_two_seconds", 2010, 2030},
                                           TakenCase{"never_taken", std::nullopt, 5000}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(InserterTest, KeepsWhatTheUserCopiedMeanwhile)
{
    board->writeItems(richEntry);
    insert(QStringLiteral("текст"));
    sleeper.advance(200ms);
    // A copy by the user after the paste cancels the restore, and the pending flag is cleared.
    board->simulateUserCopy(QStringLiteral("копия"));
    sleeper.advance(2s);
    EXPECT_EQ(board->items(), QList<PasteboardItem>{plainItem(QStringLiteral("копия"))});
    EXPECT_FALSE(inserter->hasPendingRestore());
}

TEST_F(InserterTest, SecondPasteBringsBackTheContentsFromBeforeTheFirst)
{
    board->writeItems(richEntry);
    insert(QStringLiteral("первый"));
    sleeper.advance(200ms);
    // The second insert at 200 ms drops the first restore, due at 500, and its own falls due at
    // 700 with the contents from before the first paste.
    insert(QStringLiteral("второй"));
    sleeper.advance(300ms);
    // The first restore never runs.
    EXPECT_EQ(board->text(), QStringLiteral("второй"));
    sleeper.advance(199ms);
    EXPECT_EQ(board->text(), QStringLiteral("второй"));
    sleeper.advance(1ms);
    EXPECT_EQ(board->items(), richEntry);
    EXPECT_EQ(pressed, 2);
}

TEST_F(InserterTest, UsersCopyBetweenTwoPastesIsWhatComesBack)
{
    board->writeItems(richEntry);
    insert(QStringLiteral("первый"));
    sleeper.advance(100ms);
    // A copy by the user between the two pastes is what the second paste snapshots, so it comes
    // back instead of the rich entry.
    board->simulateUserCopy(QStringLiteral("копия"));
    sleeper.advance(100ms);
    insert(QStringLiteral("второй"));
    sleeper.advance(2s);
    EXPECT_EQ(board->items(), QList<PasteboardItem>{plainItem(QStringLiteral("копия"))});
}

TEST_F(InserterTest, EmptyClipboardStaysEmpty)
{
    insert(QStringLiteral("текст"));
    sleeper.advance(0ms);
    EXPECT_EQ(board->text(), QStringLiteral("текст"));
    sleeper.advance(500ms);
    // The restore of an empty snapshot empties the board again.
    EXPECT_TRUE(board->items().isEmpty());
}

TEST_F(InserterTest, AFailureInsideTheDeliveryStillCompletesWithTheTextCopied)
{
    // The fixture is reused, so the board is reset on each pass and failIn chooses which callback
    // throws.
    for (const char *where : {"field check", "keystroke"}) {
        SCOPED_TRACE(where);
        failIn = where;
        board->setString(QStringLiteral("before"));
        const auto delivery = insert(QStringLiteral("Текст диктовки"));
        sleeper.advance(3s);
        EXPECT_EQ(delivery->completions, 1);
        EXPECT_EQ(delivery->outcome, InsertOutcome::copiedAfterFailure);
        EXPECT_EQ(board->items(), QList<PasteboardItem>{plainItem(QStringLiteral("Текст диктовки"))});
    }
}

TEST_F(InserterTest, NothingHappensOnceTheInserterIsGone)
{
    board->writeItems(richEntry);
    const auto delivery = insert(QStringLiteral("текст"));
    sleeper.advance(0ms);
    // Destroyed after the paste but before the half second: the restore never runs and the pasted
    // text stays.
    inserter.reset();
    sleeper.advance(2s);
    EXPECT_EQ(delivery->completions, 1);
    EXPECT_EQ(board->text(), QStringLiteral("текст"));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// The shared inserter takes the environment installed before it is made; a later one would be ignored
// and every dictation copied without a word, so that order ends the process.
TEST(SharedInserterDeathTest, EnvironmentInstalledAfterTheSharedInserterEndsTheProcess)
{
    // The statement runs in a child process, which must die with this message.
    EXPECT_DEATH(
        {
            Inserter::shared();
            Inserter::installSharedEnvironment(Inserter::Environment{});
        },
        "installed after the shared inserter was made");
}

} // namespace
} // namespace quorvel
