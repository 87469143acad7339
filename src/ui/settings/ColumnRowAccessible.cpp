/*
 * Gives topic-column rows an accessible interface that reports them as selectable buttons with
 * their current selection and offers a press action that clicks the row. A factory registered once
 * per process hands this interface to Qt for each ColumnRow.
 */
#include "ui/settings/ColumnRowAccessible.h"

#include "ui/settings/ColumnRow.h"

namespace quorvel::ui {

namespace {

QAccessibleInterface *rowFactory(const QString &, QObject *object)
{
    // Returning null for other objects leaves them to Qt's other factories and built-in
    // interfaces.
    if (auto *row = qobject_cast<ColumnRow *>(object))
        return new ColumnRowAccessible(row);
    return nullptr;
}

} // namespace

ColumnRowAccessible::ColumnRowAccessible(ColumnRow *row) : QAccessibleWidget(row, QAccessible::Button) {}

void ColumnRowAccessible::install()
{
    // A function-local static runs the lambda once however many rows are built, so the factory is
    // never installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(rowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessible::State ColumnRowAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    // The cast relies on the factory creating this interface only for ColumnRow widgets.
    state.selected = static_cast<ColumnRow *>(widget())->isSelected();
    return state;
}

QStringList ColumnRowAccessible::actionNames() const
{
    return {pressAction()};
}

void ColumnRowAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction())
        static_cast<ColumnRow *>(widget())->click();
}

} // namespace quorvel::ui
