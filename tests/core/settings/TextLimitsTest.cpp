#include "core/settings/TextLimits.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(TextLimits, CutsByGraphemeClusterOrByUnicodeScalar)
{
    constexpr auto graphemes = &firstGraphemeClusters;
    constexpr auto scalars = &firstUnicodeScalars;
    struct Case {
        QString (*cut)(const QString &, qsizetype);
        QString text;
        qsizetype count;
        QString expected;
    };
    const Case cases[] = {
        {graphemes, "abc", 0, ""},
        {graphemes, "abc", 5, "abc"},
        {graphemes, "a\r\nb", 2, "a\r\n"},
        {graphemes, "👨‍👩‍👧‍👦🇷🇺🇩🇪", 2, "👨‍👩‍👧‍👦🇷🇺"},
        {graphemes, "👍🏽🇷🇺🇩🇪x", 3, "👍🏽🇷🇺🇩🇪"},
        {graphemes, "🇷🇺🇩🇪🇫", 2, "🇷🇺🇩🇪"},
        {graphemes, "🇷🇺🇩🇪🇫x", 3, "🇷🇺🇩🇪🇫"},
        {graphemes, "❤️‍🔥й\u0306", 1, "❤️‍🔥"},
        {scalars, "abc", 0, ""},
        {scalars, "𝄞𝄞", 1, "𝄞"},
        {scalars, "a𝄞", 1, "a"},
        {scalars, "👍🏽", 1, "👍"},
        {scalars, "й\u0306", 1, "й"},
        {scalars, QString(QChar(0xD800)) + u'a', 1, QString(QChar(0xD800))}, // a lone surrogate counts as one
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.cut(c.text, c.count), c.expected)
            << (c.cut == graphemes ? "graphemes of " : "scalars of ") << c.text.toStdString() << " / " << c.count;
    }
}
