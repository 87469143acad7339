#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QString>

namespace quorvel::ui {

class HistoryList;

// How assistive technologies see the history list, which paints its rows: a list of the day headers
// (static texts) and the rows. A row is one button, read as its meta line and text, whose press does
// what a click does (nothing while a dictation is busy). Its one child is the trash button the row
// paints under the pointer, "Удалить запись", always there for a screen reader: pressing it deletes the
// record as the trash symbol does, also while a dictation is busy.
class HistoryListAccessible : public QAccessibleWidget {
public:
    explicit HistoryListAccessible(HistoryList *list);
    ~HistoryListAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // The element of the list's `row` (a header or a record's row), or of a record's trash button;
    // made on first use and kept until the row leaves the list.
    QAccessibleInterface *entryElement(int row) const;
    QAccessibleInterface *trashElement(int row) const;
    // Forgets the elements of rows that left the list.
    void forgetGoneElements();

    // Registers the factory once per process.
    static void install();

private:
    HistoryList *list() const;
    QAccessibleInterface *element(const QString &key, int kind) const;

    mutable QHash<QString, QAccessible::Id> m_elements;
    QMetaObject::Connection m_reset;
};

} // namespace quorvel::ui
