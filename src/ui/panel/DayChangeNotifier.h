#pragma once

#include <QDate>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

#include <functional>

namespace quorvel::ui {

// Tells when the calendar day changes: at midnight, after the machine slept past it, or when the time
// zone changes (which may move records to other days). Views regroup and re-title their days on it.
class DayChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void dayChanged();
};

// The system's days: the date and the zone are compared at the coming midnight and once a minute in
// between (a changed zone or a wake from sleep is noticed within that minute).
class SystemDayChangeNotifier final : public DayChangeNotifier {
    Q_OBJECT
public:
    explicit SystemDayChangeNotifier(QObject *parent = nullptr);

private:
    void check();
    void arm();

    QTimer m_timer;
    QDate m_day;
    QByteArray m_zone;
};

} // namespace quorvel::ui
