#pragma once

#include "base/Clock.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace quorvel::ui {

// The recording time: minutes and seconds since `since` ("0:07", "61:40"), in the accent colour with
// even digits, redrawn every second from the clock.
class Timecode : public QWidget {
    Q_OBJECT
public:
    Timecode(std::optional<QDateTime> since, const Clock &clock = Clock::system(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // Reads the clock and redraws; the timer calls it every second.
    void tick();

    // "%d:%02d" of the whole seconds from `since` (now when absent) to `now`; a negative span is 0:00.
    static QString format(const std::optional<QDateTime> &since, const QDateTime &now);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QDateTime> m_since;
    const Clock &m_clock;
    QTimer m_timer;
    QString m_text;
};

} // namespace quorvel::ui
