#pragma once

#include <QString>
#include <QStringView>

namespace quorvel {

// Every user-visible text goes through here, keyed by the Russian text itself. The text is also its
// own default, so a key without an entry in the table is shown as written.
//
// Interpolation follows the printf-style placeholders of the key: "%@" and "%lld"/"%d" are replaced in
// order by the given arguments. A key with a count ("%lld слов") may have plural forms in the table;
// the form is chosen by the Russian plural rules of its first numeric argument.
QString localized(QStringView key);
QString localized(QStringView key, const QString &arg);
QString localized(QStringView key, qint64 count);

// The Russian plural category of n: 0 = one (1, 21, 101), 1 = few (2-4, 22-24), 2 = many (0, 5-20, 25...).
int russianPluralCategory(qint64 n);

} // namespace quorvel
