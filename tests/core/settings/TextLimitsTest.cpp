/*
 * Tests the text-limit helpers with tables. firstGraphemeClusters keeps the first n user-perceived
 * characters, and firstUnicodeScalars keeps the first n code points. graphemeClusterCount must
 * agree with that cut, so cutting a text to its own count returns the whole text. A separate sweep
 * tries every count over texts that mix Indic and Thai letters with emoji, and checks that no cut
 * ends on a dangling high surrogate.
 */
#include "core/settings/TextLimits.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(TextLimits, CutsByGraphemeClusterOrByUnicodeScalar)
{
    // Both function pointers also act as case labels: comparing c.cut against graphemes picks the
    // word printed in a failure message.
    constexpr auto graphemes = &firstGraphemeClusters;
    constexpr auto scalars = &firstUnicodeScalars;
    struct Case {
        QString (*cut)(const QString &, qsizetype);
        QString text;
        qsizetype count;
        QString expected;
    };
    // Zero keeps nothing, and a count above the length keeps the whole text. CR LF is one cluster,
    // so two clusters of a\r\nb give a\r\n. A flag is a pair of regional indicators, so a lone
    // trailing indicator is a cluster of its own. In the scalar rows a skin-tone modifier or
    // combining breve is a separate scalar and drops off.
    const Case cases[] = {
        {graphemes, "abc", 0, ""},
        {graphemes, "abc", 5, "abc"},
        {graphemes, "a\r\nb", 2, "a\r\n"},
        {graphemes, "👨‍👩‍👧‍👦🇷🇺🇩🇪", 2, "👨‍👩‍👧‍👦🇷🇺"},
        {graphemes, "👍🏽🇷🇺🇩🇪x", 3, "👍🏽🇷🇺🇩🇪"},
        {graphemes, "🇷🇺🇩🇪🇫", 2, "🇷🇺🇩🇪"},
        {graphemes, "🇷🇺🇩🇪🇫x", 3, "🇷🇺🇩🇪🇫"},
        {graphemes, "❤️‍🔥й\u0306", 1, "❤️‍🔥"},
        // Qt's finder breaks inside an emoji that follows some Indic and Thai letters.
        {graphemes, "क😀", 2, "क😀"},
        {graphemes, "ก😀x", 2, "ก😀"},
        {graphemes, "aक😀😀", 3, "aक😀"},
        {scalars, "abc", 0, ""},
        {scalars, "𝄞𝄞", 1, "𝄞"},
        {scalars, "a𝄞", 1, "a"},
        {scalars, "👍🏽", 1, "👍"},
        {scalars, "й\u0306", 1, "й"},
        {scalars, QString(QChar(0xD800)) + u'a', 1, QString(QChar(0xD800))}, // a lone surrogate counts as one
    };
    for (const Case &c : cases) {
        // The streamed suffix names the cutter, the input and the count, so a failing row can be
        // found among many.
        EXPECT_EQ(c.cut(c.text, c.count), c.expected)
            << (c.cut == graphemes ? "graphemes of " : "scalars of ") << c.text.toStdString() << " / " << c.count;
    }
}

TEST(TextLimits, NoCutEverEndsInHalfASurrogatePair)
{
    const QString texts[] = {
        QStringLiteral("क😀ก😀ि😀्😀"),
        QStringLiteral("👍🏽👨‍👩‍👧‍👦🇷🇺🇩🇪"),
        QStringLiteral("क👍🏽ก🇷🇺"),
        QStringLiteral("ா𝄞ข𝄞"),
    };
    for (const QString &text : texts) {
        // Counts run up to the UTF-16 length, past the number of clusters, so the large counts
        // also reach the whole text.
        for (qsizetype count = 0; count <= text.size(); ++count) {
            const QString cut = firstGraphemeClusters(text, count);
            // An empty cut passes; otherwise a high surrogate as the last unit would mean a pair
            // was split after its first half.
            EXPECT_TRUE(cut.isEmpty() || !cut.back().isHighSurrogate()) << text.toStdString() << " / " << count;
        }
    }
}

TEST(TextLimits, CountsCharactersAsTheCutSeesThem)
{
    const std::pair<QString, qsizetype> cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\r\nb", 3},
        {"👨‍👩‍👧‍👦🇷🇺🇩🇪", 3},
        {"👍🏽🇷🇺🇩🇪x", 4},
        {"🇷🇺🇩🇪🇫", 3},
        {"क😀", 2},
        {"❤️‍🔥й\u0306", 2},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(graphemeClusterCount(text), expected) << text.toStdString();
        // The count that graphemeClusterCount reports must be exactly enough for
        // firstGraphemeClusters to keep the whole text, which ties the two functions together.
        EXPECT_EQ(firstGraphemeClusters(text, expected), text) << text.toStdString();
    }
}
