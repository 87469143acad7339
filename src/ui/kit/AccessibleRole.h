#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace quorvel::ui {

// Tells screen readers what a drawn control is: a role (a settings menu is a combo box, a key cap a
// piece of text) and, separately from its name, its current value (the menu's current choice). The
// name stays the widget's accessible name, or the text of the label whose buddy it is, so that a row's
// label names its control. Buttons and menus of this role can be pressed by the reader.
void setAccessibleRole(QWidget *widget, QAccessible::Role role);
void setAccessibleValue(QWidget *widget, const QString &value);

} // namespace quorvel::ui
