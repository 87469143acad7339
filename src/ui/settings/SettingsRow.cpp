#include "ui/settings/SettingsRow.h"

#include "ui/kit/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvel::ui {

SettingsRow::SettingsRow(const QString &label, QWidget *control, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_control(control)
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(uiFont(13));
    m_label->setBuddy(control);
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addSpacerItem(new QSpacerItem(minimumGap, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(control, 0, Qt::AlignVCenter);
}

} // namespace quorvel::ui
