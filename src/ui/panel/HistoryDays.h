#pragma once

#include "core/history/Transcript.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace quorvel::ui {

// The records of one calendar day of the history, newest first. The day is the calendar date in the
// time zone the list was grouped in; it is also the group's identity.
struct HistoryDay {
    QDate day;
    QList<Transcript> items;

    friend bool operator==(const HistoryDay &, const HistoryDay &) = default;
};

// The search as it is matched: the typed text without leading and trailing spaces and tabs (line
// breaks and other white space stay).
QString historyQuery(const QString &search);

// The records, in order, whose text or the text of any of their versions contains `query`, ignoring
// case (diacritics count). An empty query keeps every record.
QList<Transcript> filterHistory(const QList<Transcript> &records, const QString &query);

// The records that match the search, grouped by the calendar day of their date in `zone`. Only
// neighbouring records share a group, so a newest-first history gives one group per day, newest first.
QList<HistoryDay> groupByDay(const QList<Transcript> &records, const QString &search, const QTimeZone &zone);

// The calendar day of a moment in `zone`.
QDate calendarDay(const Timestamp &date, const QTimeZone &zone);

// "Сегодня", "Вчера", the day and month ("17 декабря") in the year of `today`, else the day, month and
// year ("17 декабря 2025 г."), measured against `today` in `zone`.
QString dayTitle(const QDate &day, const QDateTime &today, const QTimeZone &zone);

// The text a record shows: its selected version's text, else its own.
QString shownText(const Transcript &record);

// The row's meta line: the time of day, the duration, the shown version's label and "Отменено", the
// parts present joined by " · ".
QString historyMeta(const Transcript &record, const QTimeZone &zone);

} // namespace quorvel::ui
