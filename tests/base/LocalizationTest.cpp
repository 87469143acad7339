/*
 * Checks that localized() falls back to the given text when it has no entry, fills %@ with a
 * string argument, and picks the Russian plural form for a %lld count.
 */
#include "base/Localization.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(Localization, TextWithoutEntryIsItsOwnTranslation)
{
    EXPECT_EQ(localized(u"Без названия"), QStringLiteral("Без названия"));
}

TEST(Localization, InsertsTextArgumentAtPlaceholder)
{
    EXPECT_EQ(localized(u"Ошибка сервера Quorvel: %@", QStringLiteral("boom")),
              QStringLiteral("Ошибка сервера Quorvel: boom"));
}

TEST(Localization, WordCountTakesRussianPluralForm)
{
    // Counts ending in 1 take слово and counts ending in 2 to 4 take слова, except those ending in
    // 11 to 14. These, like all the rest, take слов: 21 gives слово, while 111 gives слов.
    const struct {
        qint64 count;
        const char *expected;
    } cases[] = {
        {0, "0 слов"},
        {1, "1 слово"},
        {2, "2 слова"},
        {4, "4 слова"},
        {5, "5 слов"},
        {11, "11 слов"},
        {12, "12 слов"},
        {14, "14 слов"},
        {21, "21 слово"},
        {22, "22 слова"},
        {111, "111 слов"},
        {101, "101 слово"},
        {1000000, "1000000 слов"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(localized(u"%lld слов", c.count), QString::fromUtf8(c.expected)) << c.count;
}
