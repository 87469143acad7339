#include "ui/settings/PlaceholderField.h"

#include "ui/kit/Fonts.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace quorvel::ui {

PlaceholderField::PlaceholderField(const QString &label, QLineEdit *field, QWidget *parent)
    : QWidget(parent), m_label(label), m_field(field)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The interface style gives a framed line edit the field look; its placeholder is drawn in the
    // palette's placeholder colour (secondary) while the text is empty, also with the focus.
    field->setFont(uiFont(textSize));
    field->setFixedHeight(fieldHeight);
    field->setPlaceholderText(label);
    // The drawn label is only a picture: the field is named by it for screen readers at all times.
    field->setAccessibleName(label);
    setFocusProxy(field);
}

bool PlaceholderField::showsLabel() const
{
    return m_field->text().isEmpty();
}

} // namespace quorvel::ui
