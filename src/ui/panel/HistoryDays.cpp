/*
 * Pure functions that turn the stored history into what the sidebar shows: trim the search, filter
 * records by it, group neighbouring records by calendar day in a given zone, title each day
 * against today, and format each row's text and meta line. Dates and times use a fixed Russian
 * locale. Every timestamp passes through moment, so an unusable stored value falls back to the
 * epoch instead of breaking a conversion.
 */
#include "ui/panel/HistoryDays.h"

#include "core/theme/Theme.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace quorvel::ui {

namespace {

// The interface is Russian whatever the system's language, so are its dates and times.
const QLocale &interfaceLocale()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

const Version *selectedVersion(const Transcript &record)
{
    // No selected version ID, or one that names no version, gives null, and callers fall back to
    // the record's own text.
    if (!record.selectedVersionID)
        return nullptr;
    for (const Version &version : record.versions)
        if (version.id == *record.selectedVersionID)
            return &version;
    return nullptr;
}

bool matches(const Transcript &record, const QString &query)
{
    if (record.text.contains(query, Qt::CaseInsensitive))
        return true;
    for (const Version &version : record.versions)
        if (version.text.contains(query, Qt::CaseInsensitive))
            return true;
    return false;
}

// A stored date as a moment; a date no clock can show (not finite, out of range) reads as the epoch
// rather than as an undefined conversion.
QDateTime moment(const Timestamp &date, const QTimeZone &zone)
{
    const double ms = date.unixSeconds() * 1000.0;
    // The bound keeps the value far inside qint64 before the cast; a NaN or infinite date becomes
    // the epoch.
    const bool usable = std::isfinite(ms) && std::abs(ms) < 1e17;
    return QDateTime::fromMSecsSinceEpoch(usable ? qint64(ms) : 0, zone);
}

} // namespace

QString historyQuery(const QString &search)
{
    qsizetype start = 0;
    qsizetype end = search.size();
    // Only spaces and tabs are trimmed: " \tпривет\n " becomes "привет\n", since the trailing scan
    // stops at the line break.
    while (start < end && isSpaceOrTab(search[start]))
        ++start;
    while (end > start && isSpaceOrTab(search[end - 1]))
        --end;
    return search.mid(start, end - start);
}

QList<Transcript> filterHistory(const QList<Transcript> &records, const QString &query)
{
    // An empty query returns the input list unchanged.
    if (query.isEmpty())
        return records;
    QList<Transcript> kept;
    for (const Transcript &record : records)
        if (matches(record, query))
            kept.append(record);
    return kept;
}

QDate calendarDay(const Timestamp &date, const QTimeZone &zone)
{
    return moment(date, zone).date();
}

QList<HistoryDay> groupByDay(const QList<Transcript> &records, const QString &search, const QTimeZone &zone)
{
    const QString query = historyQuery(search);
    const QList<Transcript> kept = filterHistory(records, query);
    QList<HistoryDay> days;
    for (const Transcript &record : kept) {
        const QDate day = calendarDay(record.date, zone);
        // Each record is compared only with the last group, so days A, B, A in that order make
        // three groups.
        if (!days.isEmpty() && days.last().day == day)
            days.last().items.append(record);
        else
            days.append({day, {record}});
    }
    return days;
}

QString dayTitle(const QDate &day, const QDateTime &today, const QTimeZone &zone)
{
    // Today is moved into the same zone before its date is taken, so both dates are compared in
    // one zone.
    const QDate todayDate = today.toTimeZone(zone).date();
    if (day == todayDate)
        return QStringLiteral("Сегодня");
    const QDate yesterday = todayDate.addDays(-1);
    // Yesterday is compared only when it is a valid date.
    if (yesterday.isValid() && day == yesterday)
        return QStringLiteral("Вчера");
    // A day in today's year leaves the year out; any other year gets it.
    if (day.year() == todayDate.year())
        return interfaceLocale().toString(day, QStringLiteral("d MMMM"));
    return interfaceLocale().toString(day, QStringLiteral("d MMMM yyyy 'г.'"));
}

QString shownText(const Transcript &record)
{
    const Version *version = selectedVersion(record);
    return version ? version->text : record.text;
}

QString historyMeta(const Transcript &record, const QTimeZone &zone)
{
    const QDateTime at = moment(record.date, zone);
    // The time of day always comes first; a cancelled record with nothing else gives e.g. "14:05 ·
    // Отменено".
    QStringList parts{interfaceLocale().toString(at.time(), QLocale::ShortFormat)};
    if (record.duration)
        parts << formatDuration(*record.duration);
    if (const Version *version = selectedVersion(record))
        parts << version->label();
    if (record.cancelled)
        parts << QStringLiteral("Отменено");
    return parts.join(QStringLiteral(" · "));
}

} // namespace quorvel::ui
