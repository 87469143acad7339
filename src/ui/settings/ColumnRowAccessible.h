#pragma once

#include <QAccessibleWidget>

namespace quorvel::ui {

class ColumnRow;

// How assistive technologies see a row of the topic column: a button named by its title that is
// selected while its topic is the current one.
class ColumnRowAccessible : public QAccessibleWidget {
public:
    explicit ColumnRowAccessible(ColumnRow *row);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // Registers the factory once per process.
    static void install();
};

} // namespace quorvel::ui
