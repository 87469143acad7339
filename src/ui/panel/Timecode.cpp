/*
 * Shows the elapsed time since an optional start as minutes and seconds. A precise 1000-ms timer
 * calls tick, and the constructor calls it once more so the text exists before the first paint.
 * tick formats the time from the injected clock and skips work when the string is unchanged. It
 * asks for a new layout only when the string's length changes. sizeHint and painting both use
 * tabular digits, so the width depends only on the character count.
 */
#include "ui/panel/Timecode.h"

#include "core/theme/Theme.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel::ui {

namespace {

QFont timecodeFont()
{
    return uiFont(12, FontWeight::medium);
}

} // namespace

Timecode::Timecode(std::optional<QDateTime> since, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_since(std::move(since)), m_clock(clock)
{
    m_timer.setInterval(1000);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timecode::tick);
    m_timer.start();
    tick();
}

QString Timecode::format(const std::optional<QDateTime> &since, const QDateTime &now)
{
    const QDateTime start = since.value_or(now);
    // Integer division truncates toward zero: 7 999 ms gives 7 s.
    qint64 seconds = start.msecsTo(now) / 1000; // toward zero
    // A start in the future gives a negative span, which is shown as 0:00.
    if (seconds < 1)
        seconds = 0;
    // Minutes are not wrapped into hours: 3 700 s gives "61:40".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void Timecode::tick()
{
    const QString text = format(m_since, m_clock.now());
    if (text == m_text)
        return;
    // Example: "9:59" becomes "10:00", growing from 4 to 5 characters, so the size hint changes.
    const bool wider = text.size() != m_text.size();
    m_text = text;
    setAccessibleName(text);
    if (wider)
        updateGeometry();
    update();
}

QSize Timecode::sizeHint() const
{
    const QFont font = timecodeFont();
    return QSize(int(std::ceil(TabularDigits(font).width(m_text))), int(std::ceil(QFontMetricsF(font).height())));
}

void Timecode::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = timecodeFont();
    painter.setPen(toQColor(Theme::accent));
    const QFontMetricsF metrics(font);
    // Centres the font's line height vertically and draws from its baseline.
    const double baseline = (height() - metrics.height()) / 2.0 + metrics.ascent();
    TabularDigits(font).draw(painter, QPointF(0, baseline), m_text);
}

} // namespace quorvel::ui
