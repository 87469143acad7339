#include "base/Localization.h"

#include <QHash>

namespace quorvel {

namespace {

struct PluralEntry {
    const char16_t *one;
    const char16_t *few;
    const char16_t *many;
};

// Plural forms of the texts that carry a count. Every other key is its own translation.
const QHash<QString, PluralEntry> &pluralTable()
{
    static const QHash<QString, PluralEntry> table = {
        {QStringLiteral("%lld слов"), {u"%lld слово", u"%lld слова", u"%lld слов"}},
    };
    return table;
}

// Replaces the first printf-style placeholder ("%@", "%lld", "%ld", "%d") with value.
QString replaceFirstPlaceholder(QString text, const QString &value)
{
    static const QStringView placeholders[] = {u"%@", u"%lld", u"%ld", u"%d"};
    qsizetype best = -1;
    qsizetype bestLength = 0;
    for (QStringView p : placeholders) {
        const qsizetype at = text.indexOf(p);
        if (at >= 0 && (best < 0 || at < best)) {
            best = at;
            bestLength = p.size();
        }
    }
    if (best < 0)
        return text;
    return text.replace(best, bestLength, value);
}

} // namespace

int russianPluralCategory(qint64 n)
{
    // The remainders of |n|, taken from n itself: -n does not exist for the smallest 64-bit integer.
    const qint64 mod10 = n < 0 ? -(n % 10) : n % 10;
    const qint64 mod100 = n < 0 ? -(n % 100) : n % 100;
    if (mod10 == 1 && mod100 != 11)
        return 0;
    if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14))
        return 1;
    return 2;
}

QString localized(QStringView key)
{
    return key.toString();
}

QString localized(QStringView key, const QString &arg)
{
    return replaceFirstPlaceholder(localized(key), arg);
}

QString localized(QStringView key, qint64 count)
{
    QString form = key.toString();
    const auto entry = pluralTable().constFind(form);
    if (entry != pluralTable().constEnd()) {
        switch (russianPluralCategory(count)) {
        case 0:
            form = QString::fromUtf16(entry->one);
            break;
        case 1:
            form = QString::fromUtf16(entry->few);
            break;
        default:
            form = QString::fromUtf16(entry->many);
            break;
        }
    }
    return replaceFirstPlaceholder(form, QString::number(count));
}

} // namespace quorvel
