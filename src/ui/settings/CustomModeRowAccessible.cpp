/*
 * Gives each CustomModeRow an accessible interface through a factory that install() registers with
 * QAccessible. The interface reports a button with three actions: press, "Выше" and "Ниже".
 * doAction sends press to the row's click() and the other two to the row's move callback with -1
 * or +1.
 */
#include "ui/settings/CustomModeRowAccessible.h"

#include "base/Localization.h"
#include "ui/settings/CustomModeRow.h"

namespace quorvel::ui {

namespace {

// Qt asks each installed factory about an object; returning null for anything other than a
// CustomModeRow leaves that object to other interfaces.
QAccessibleInterface *rowFactory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<CustomModeRow *>(object))
        return new CustomModeRowAccessible(row);
    return nullptr;
}

} // namespace

CustomModeRowAccessible::CustomModeRowAccessible(CustomModeRow *row) : QAccessibleWidget(row, QAccessible::Button) {}

QString CustomModeRowAccessible::upAction()
{
    return localized(u"Выше");
}

QString CustomModeRowAccessible::downAction()
{
    return localized(u"Ниже");
}

void CustomModeRowAccessible::install()
{
    // The function-local static runs its initializer once, so repeated install() calls register
    // the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(rowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

CustomModeRow *CustomModeRowAccessible::row() const
{
    return static_cast<CustomModeRow *>(widget());
}

QStringList CustomModeRowAccessible::actionNames() const
{
    return QStringList{pressAction(), upAction(), downAction()};
}

void CustomModeRowAccessible::doAction(const QString &actionName)
{
    CustomModeRow *target = row();
    if (actionName == pressAction()) {
        target->click();
    } else if (actionName == upAction()) {
        // move is assigned by the page; while it is empty the up and down actions do nothing.
        if (target->move)
            target->move(-1);
    } else if (actionName == downAction()) {
        if (target->move)
            target->move(+1);
    }
}

QStringList CustomModeRowAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}

} // namespace quorvel::ui
