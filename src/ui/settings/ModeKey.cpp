#include "ui/settings/ModeKey.h"

#include "ui/controls/Keycap.h"
#include "ui/kit/AccessibleRole.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

constexpr double textOpacity = 0.82;
constexpr double paddingY = 2;
// The Linux labels are words ("Alt+1", "Ctrl+Shift+1"), not the one-glyph modifiers the 30-px cap was
// drawn for: a label wider than the cap gets this much room on each side.
constexpr double paddingX = 6;

} // namespace

ModeKey::ModeKey(const QString &label, QWidget *parent) : QWidget(parent)
{
    setFont(uiFont(11, FontWeight::semibold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::StaticText);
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
    return QSize(int(std::ceil(std::max<double>(minimumWidth, textWidth + 2 * paddingX))), int(std::ceil(height)));
}

void ModeKey::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds(rect());
    paintKeyShape(painter, bounds);
    painter.setPen(toQColor(Theme::text, textOpacity));
    TabularDigits(font()).drawCentered(painter, bounds, m_label);
}

} // namespace quorvel::ui
