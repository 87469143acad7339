/*
 * Draws one line of text with equal-width digits and decides how much of it fits. setText stores
 * the text and asks for a new layout and a repaint, the size hints measure it through the
 * TabularDigits helper, and paintEvent draws whatever shownText returns for the current width.
 * shownText keeps the whole text when it fits, else drops trailing parts when a separator is set,
 * else trims characters before an ellipsis. It is worked out again on each paint, so a resize
 * needs no extra bookkeeping.
 */
#include "ui/transcript/DigitsLabel.h"

#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <cmath>

namespace quorvel::ui {

DigitsLabel::DigitsLabel(double size, ThemeColor color, double opacity, QWidget *parent)
    : QWidget(parent), m_font(uiFont(size)), m_digits(m_font), m_color(color), m_opacity(opacity)
{
    // The fixed vertical policy holds the label at one line's height; across, it may get less room
    // than its text, which shownText then shortens.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DigitsLabel::setText(const QString &text)
{
    // An unchanged text returns here, so a repeated refresh from the owner causes no layout pass
    // and no repaint.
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
    // A zero least width lets the layout squeeze the label, so its text is cut rather than
    // widening the parent.
    return QSize(0, sizeHint().height());
}

void DigitsLabel::setPartSeparator(const QString &separator)
{
    m_separator = separator;
    update();
}

QString DigitsLabel::shownText() const
{
    if (m_digits.width(m_text) <= width())
        return m_text;
    if (!m_separator.isEmpty()) {
        // The parts that fit, from the first on; none when not even the first does.
        QStringList parts = m_text.split(m_separator);
        // Example: "09:30 · 1:01 · 12 слов" too wide for the label drops "12 слов", then "1:01",
        // until the join fits; if even the first part is too wide the list empties and nothing is
        // drawn, with no ellipsis.
        while (!parts.isEmpty() && m_digits.width(parts.join(m_separator)) > width())
            parts.removeLast();
        return parts.join(m_separator);
    }
    // Too long for the line: cut at the end with "…".
    QString shown = m_text;
    const QString ellipsis = QStringLiteral("…");
    while (!shown.isEmpty() && m_digits.width(shown + ellipsis) > width())
        shown.chop(1);
    // Chopping one UTF-16 unit at a time can leave the first half of a surrogate pair at the end;
    // dropping it keeps the shown text valid.
    if (!shown.isEmpty() && shown.back().isHighSurrogate())
        shown.chop(1);
    return shown + ellipsis;
}

void DigitsLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(toQColor(m_color, m_opacity));
    const QFontMetricsF metrics(m_font);
    // Centres the line's box in the widget and puts the baseline one ascent below that box's top,
    // so a taller label keeps its text in the middle.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    m_digits.draw(painter, QPointF(0, baseline), shownText());
}

} // namespace quorvel::ui
