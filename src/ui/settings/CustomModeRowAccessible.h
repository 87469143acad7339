#pragma once

#include <QAccessibleWidget>

namespace quorvel::ui {

class CustomModeRow;

// How assistive technologies see a custom mode's row: a button named after the mode that opens it, with
// the actions "Выше" and "Ниже" that move it one place (at the ends they do nothing).
class CustomModeRowAccessible : public QAccessibleWidget {
public:
    explicit CustomModeRowAccessible(CustomModeRow *row);

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    static QString upAction();
    static QString downAction();
    // Registers the factory once per process.
    static void install();

private:
    CustomModeRow *row() const;
};

} // namespace quorvel::ui
