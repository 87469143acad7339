#include "ui/settings/ModeKey.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

constexpr double textOpacity = 0.82;
constexpr double radius = 6;
constexpr double paddingY = 2;

} // namespace

ModeKey::ModeKey(const QString &label, QWidget *parent) : QWidget(parent)
{
    setFont(uiFont(11, FontWeight::semibold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLabel(label);
}

void ModeKey::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

QSize ModeKey::sizeHint() const
{
    const double textWidth = TabularDigits(font()).width(m_label);
    const double height = QFontMetricsF(font()).height() + 2 * paddingY;
    return QSize(int(std::ceil(std::max<double>(minimumWidth, textWidth))), int(std::ceil(height)));
}

void ModeKey::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, toQColor(Theme::fieldFill));
    QPainterPath inner;
    inner.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(inner, QPen(toQColor(Theme::hairline), 1));
    painter.setPen(toQColor(Theme::text, textOpacity));
    TabularDigits(font()).drawCentered(painter, bounds, m_label);
}

} // namespace quorvel::ui
