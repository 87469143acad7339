#include "ui/settings/SettingsRow.h"

#include "ui/kit/Fonts.h"
#include "ui/settings/ReflowRow.h"

#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace quorvel::ui {

SettingsRow::SettingsRow(const QString &label, QWidget *control, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_control(control)
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(uiFont(13));
    m_label->setBuddy(control);
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(label);
    // A label too long for the room beside the control wraps; one whose longest word does not fit puts
    // the control on the next line.
    m_label->setWordWrap(true);
    const int gap = minimumGap + std::max(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    new ReflowRow(m_label, control, gap, this);
}

} // namespace quorvel::ui
