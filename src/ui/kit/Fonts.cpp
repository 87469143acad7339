/*
 * Creates the interface fonts and two text painters built on them. uiFont converts logical pixels
 * to points through the primary screen's logical DPI. ExactText loads a fractional size doubled
 * and divides every metric and drawing by the same scale. TabularDigits measures the widest digit
 * once, then sets each digit in a cell of that width while other runs keep their own advance;
 * width and draw both go through forEachRun, so measuring and painting agree.
 */
#include "ui/kit/Fonts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

QFont::Weight qtWeight(FontWeight weight)
{
    // Each enumerator returns from the switch; the trailing return covers values outside the enum.
    switch (weight) {
    case FontWeight::regular:
        return QFont::Normal;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        return QFont::Bold;
    }
    return QFont::Normal;
}

// QFont takes whole pixels only, so the size is given in points through the screen's logical DPI:
// that keeps 12.5 logical pixels 12.5 on every screen and scale.
double logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen, 96 DPI is assumed, which makes a point size three quarters of the
    // pixel size.
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString uiFontFamily()
{
    return QStringLiteral("Inter");
}

QFont uiFont(double pixels, FontWeight weight)
{
    QFont font(uiFontFamily());
    // For example, at 96 DPI a 13 px font becomes 9.75 pt, and at 120 DPI it becomes 7.8 pt.
    font.setPointSizeF(pixels * 72.0 / logicalDpi());
    font.setWeight(qtWeight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

void installApplicationFont()
{
    QApplication::setFont(uiFont(13));
}

ExactText::ExactText(double pixels, FontWeight weight)
    : m_pixels(pixels), m_scale(std::floor(pixels) == pixels ? 1.0 : 2.0), m_font(uiFont(pixels * m_scale, weight))
{
}

double ExactText::width(const QString &text) const
{
    return QFontMetricsF(m_font).horizontalAdvance(text) / m_scale;
}

double ExactText::ascent() const
{
    return QFontMetricsF(m_font).ascent() / m_scale;
}

double ExactText::descent() const
{
    return QFontMetricsF(m_font).descent() / m_scale;
}

double ExactText::height() const
{
    return QFontMetricsF(m_font).height() / m_scale;
}

QString ExactText::elided(const QString &text, double width) const
{
    // The width is doubled into the font's own space; the elided string itself needs no conversion
    // back.
    return QFontMetricsF(m_font).elidedText(text, Qt::ElideRight, width * m_scale);
}

void ExactText::draw(QPainter &painter, QPointF origin, const QString &text) const
{
    painter.save();
    painter.translate(origin);
    // Drawing the doubled font under a half scale puts 25 px glyphs on screen at 12.5 px.
    painter.scale(1 / m_scale, 1 / m_scale);
    painter.setFont(m_font);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

TabularDigits::TabularDigits(const QFont &font) : m_font(font)
{
    const QFontMetricsF metrics(font);
    // m_digitWidth starts at 0, so after the loop it holds the advance of the widest digit.
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        m_digitWidth = std::max(m_digitWidth, metrics.horizontalAdvance(QChar(digit)));
}

double TabularDigits::width(const QString &text) const
{
    double width = 0;
    forEachRun(text, [&](const QString &run, bool digit) {
        // Each digit adds the fixed cell width, and every other run adds its measured advance.
        width += digit ? m_digitWidth : QFontMetricsF(m_font).horizontalAdvance(run);
    });
    return width;
}

// Digits one at a time, everything between them as one run, so that pairs of surrogates and kerning
// inside words stay intact.
void TabularDigits::forEachRun(const QString &text, const std::function<void(const QString &, bool)> &visit)
{
    // For "a12b" the runs are "a", "1", "2" and "b"; an empty text visits nothing.
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!isDigit(text[at]))
            continue;
        if (at > start)
            visit(text.mid(start, at - start), false);
        visit(text.mid(at, 1), true);
        start = at + 1;
    }
    if (start < text.size())
        visit(text.mid(start), false);
}

void TabularDigits::draw(QPainter &painter, QPointF origin, const QString &text) const
{
    const QFontMetricsF metrics(m_font);
    painter.save();
    painter.setFont(m_font);
    double x = origin.x();
    forEachRun(text, [&](const QString &run, bool digit) {
        const double advance = metrics.horizontalAdvance(run);
        const double cell = digit ? m_digitWidth : advance;
        // A narrower digit is centred in its cell: an advance of 6 in a 7 px cell starts 0.5 px
        // in.
        painter.drawText(QPointF(x + (cell - advance) / 2, origin.y()), run);
        x += cell;
    });
    painter.restore();
}

void TabularDigits::drawCentered(QPainter &painter, const QRectF &rect, const QString &text) const
{
    const QFontMetricsF metrics(m_font);
    const double x = rect.x() + (rect.width() - width(text)) / 2;
    // Centring the cap height, rather than the full line height, puts capitals and digits in the
    // visual middle of rect.
    const double baseline = rect.y() + (rect.height() + metrics.capHeight()) / 2;
    draw(painter, QPointF(x, baseline), text);
}

} // namespace quorvel::ui
