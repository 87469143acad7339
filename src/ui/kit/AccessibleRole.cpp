/*
 * Gives drawn widgets a screen-reader role and value through dynamic properties. setAccessibleRole
 * stores the role and, on its first call in the process, installs a factory that wraps any widget
 * carrying that property in RoleAccessible. RoleAccessible reports the stored value as the Value
 * text and offers a press action for push button, menu button and combo box roles.
 * setAccessibleValue updates the property and sends a value-change event only while accessibility
 * is active; setting the same value again does nothing.
 */
#include "ui/kit/AccessibleRole.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace quorvel::ui {

namespace {

constexpr const char *roleProperty = "quorvelAccessibleRole";
constexpr const char *valueProperty = "quorvelAccessibleValue";

class RoleAccessible : public QAccessibleWidget {
public:
    RoleAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return widget()->property(valueProperty).toString();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable())
            names.prepend(role() == QAccessible::StaticText ? QString() : pressAction());
        names.removeAll(QString());
        return names;
    }

    void doAction(const QString &name) override
    {
        // Any other action, a role that cannot be pressed, or a disabled widget falls through to
        // the base handling.
        if (name != pressAction() || !pressable() || !widget()->isEnabled()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // A real button is clicked directly, which emits its clicked signal as a mouse click
        // would.
        if (auto *button = qobject_cast<QAbstractButton *>(widget())) {
            button->click();
            return;
        }
        // A drawn menu control opens on Space, as from the keyboard.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &press);
    }

private:
    bool pressable() const
    {
        const QAccessible::Role kind = role();
        return kind == QAccessible::ComboBox || kind == QAccessible::ButtonMenu || kind == QAccessible::PushButton;
    }
};

// Returns null for non-widgets and for widgets without the role property, so Qt's other factories
// handle them.
QAccessibleInterface *roleFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(roleProperty);
    if (!role.isValid())
        return nullptr;
    return new RoleAccessible(widget, QAccessible::Role(role.toInt()));
}

void installFactoryOnce()
{
    // The static initializer runs the installation once, on the first call, however many widgets
    // later get a role.
    static const bool installed = [] {
        QAccessible::installFactory(&roleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void setAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    installFactoryOnce();
    widget->setProperty(roleProperty, int(role));
}

void setAccessibleValue(QWidget *widget, const QString &value)
{
    if (widget->property(valueProperty).toString() == value)
        return;
    widget->setProperty(valueProperty, value);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(widget, value);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace quorvel::ui
