/*
 * Keeps the last seen date and system time zone ID, and re-checks them from a single-shot coarse
 * timer that arm re-arms after every check. check emits dayChanged only when either differs,
 * storing the new values first so a slot reading them sees the update.
 */
#include "ui/panel/DayChangeNotifier.h"

#include <QDateTime>

#include <algorithm>

namespace quorvel::ui {

namespace {

// One minute in milliseconds: the longest wait between checks.
constexpr qint64 checkInterval = 60'000;

QDateTime nowInSystemZone()
{
    // The system zone is looked up on every call, so a zone changed since start is used at once.
    return QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone::systemTimeZone());
}

} // namespace

SystemDayChangeNotifier::SystemDayChangeNotifier(QObject *parent) : DayChangeNotifier(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SystemDayChangeNotifier::check);
    m_day = nowInSystemZone().date();
    m_zone = QTimeZone::systemTimeZoneId();
    arm();
}

void SystemDayChangeNotifier::check()
{
    const QDate day = nowInSystemZone().date();
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (day != m_day || zone != m_zone) {
        m_day = day;
        m_zone = zone;
        emit dayChanged();
    }
    arm();
}

void SystemDayChangeNotifier::arm()
{
    const QDateTime now = nowInSystemZone();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), now.timeZone());
    // A second past midnight, so the check surely sees the new date.
    const qint64 untilMidnight = now.msecsTo(midnight) + 1000;
    // The wait is clamped to 1 s–60 s: 30 s before midnight waits 31 000 ms, three hours before
    // waits 60 000 ms, and a negative span waits 1 000 ms.
    m_timer.start(int(std::clamp<qint64>(untilMidnight, 1000, checkInterval)));
}

} // namespace quorvel::ui
