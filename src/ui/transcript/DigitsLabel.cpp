#include "ui/transcript/DigitsLabel.h"

#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel::ui {

DigitsLabel::DigitsLabel(double size, ThemeColor color, double opacity, QWidget *parent)
    : QWidget(parent), m_font(uiFont(size)), m_digits(m_font), m_color(color), m_opacity(opacity)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DigitsLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize DigitsLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return QSize(int(std::ceil(m_digits.width(m_text))), int(std::ceil(metrics.height())));
}

QSize DigitsLabel::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void DigitsLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(toQColor(m_color, m_opacity));
    const QFontMetricsF metrics(m_font);
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    if (m_digits.width(m_text) <= width()) {
        m_digits.draw(painter, QPointF(0, baseline), m_text);
        return;
    }
    // Too long for the line: cut at the end with "…".
    QString shown = m_text;
    const QString ellipsis = QStringLiteral("…");
    while (!shown.isEmpty() && m_digits.width(shown + ellipsis) > width())
        shown.chop(1);
    if (!shown.isEmpty() && shown.back().isHighSurrogate())
        shown.chop(1);
    m_digits.draw(painter, QPointF(0, baseline), shown + ellipsis);
}

} // namespace quorvel::ui
