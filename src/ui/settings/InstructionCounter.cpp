/*
 * Shows a count against a limit that sizes itself to its text and repaints only when setCount
 * changes the count. sizeHint and paintEvent measure with the same TabularDigits of the widget
 * font, so the painted text fits the hinted width.
 */
#include "ui/settings/InstructionCounter.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel::ui {

InstructionCounter::InstructionCounter(qsizetype limit, QWidget *parent) : QWidget(parent), m_limit(limit)
{
    setFont(uiFont(10.5, FontWeight::medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InstructionCounter::setCount(qsizetype count)
{
    // An equal count returns early, so it requests no relayout or repaint.
    if (count == m_count)
        return;
    m_count = count;
    // The width changes with the number of digits, for example from 99 to 100, so the layout must
    // be asked again.
    updateGeometry();
    update();
}

QString InstructionCounter::text() const
{
    return QString::number(m_count) + QStringLiteral(" / ") + QString::number(m_limit);
}

ThemeColor InstructionCounter::colour() const
{
    // The >= makes the accent appear at the limit itself, for example at 1000 / 1000.
    return m_count >= m_limit ? Theme::accent : Theme::secondary;
}

QSize InstructionCounter::sizeHint() const
{
    const TabularDigits digits(font());
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(digits.width(text()))), int(std::ceil(metrics.height())));
}

void InstructionCounter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(toQColor(colour()));
    const TabularDigits digits(font());
    const QFontMetricsF metrics(font());
    // The text is drawn right-aligned from width() minus its width, with the baseline at the
    // ascent.
    digits.draw(painter, QPointF(width() - digits.width(text()), metrics.ascent()), text());
}

} // namespace quorvel::ui
