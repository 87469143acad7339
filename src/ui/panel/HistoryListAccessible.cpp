/*
 * Exposes the painted history list to assistive technologies. A factory, registered once, gives
 * each HistoryList a HistoryListAccessible whose children are the model's day headers and record
 * rows; the closing spacer is skipped. Headers, rows and trash buttons are ListElement objects
 * that element() creates on first request, registers with QAccessible and caches under a string
 * key built from the day or the record id, so the same interface comes back while its row stays.
 * Each element finds its model row again by that key on every call. A model reset drops elements
 * whose key no longer matches a row, and the destructor deletes the rest.
 */
#include "ui/panel/HistoryListAccessible.h"

#include "base/Localization.h"
#include "ui/panel/HistoryList.h"
#include "ui/panel/HistoryListModel.h"
#include "ui/panel/HistoryRowDelegate.h"

#include <QPointer>
#include <QWindow>

namespace quorvel::ui {

namespace {

// The element kinds; a row and its trash button share a record id and differ only in the key
// prefix and this kind.
enum Kind { headerKind, rowKind, trashKind };

// The list's rows; none once the model is gone (the view then holds an empty stand-in).
const HistoryListModel *modelOf(const HistoryList *list)
{
    // Null when there is no list or when the view's model is not a HistoryListModel, which makes
    // every element answer as gone.
    return list ? qobject_cast<const HistoryListModel *>(list->model()) : nullptr;
}

// Header keys use the day in ISO form, so one element per day survives a model reset while that
// day stays listed.
QString headerKey(const QDate &day)
{
    return QStringLiteral("day:") + day.toString(Qt::ISODate);
}

// The "row:" and "trash:" prefixes keep a record's two elements apart in the one key table.
QString rowKey(const QUuid &id)
{
    return QStringLiteral("row:") + id.toString(QUuid::WithoutBraces);
}

QString trashKey(const QUuid &id)
{
    return QStringLiteral("trash:") + id.toString(QUuid::WithoutBraces);
}

// One element of the list that is no widget: a day header, a record's row or its trash button. It
// finds its row again by its key on every question, so it answers for the list as it is now.
class ListElement : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The list is held through a QPointer, so once the list is destroyed row() gives -1 and the
    // element reports itself invalid.
    ListElement(HistoryList *list, Kind kind, QString key) : m_list(list), m_kind(kind), m_key(std::move(key)) {}

    // forgetGoneElements relies on this turning false once the key matches no model row.
    bool isValid() const override { return row() >= 0; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list && m_list->window() ? m_list->window()->windowHandle() : nullptr; }

    // A trash button's parent is the cached row element of the same model row; headers and rows
    // hang directly under the list's interface.
    QAccessibleInterface *parent() const override
    {
        if (m_kind == trashKind) {
            auto *owner = listElement();
            return owner ? owner->entryElement(row()) : nullptr;
        }
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    // Only a live record row has a child, its trash button; headers and trash buttons have none.
    int childCount() const override { return m_kind == rowKind && isValid() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        auto *owner = listElement();
        // The child is fetched through the list's interface so that the cached trash element is
        // returned, not a new one.
        return index == 0 && m_kind == rowKind && owner && isValid() ? owner->trashElement(row()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *candidate) const override
    {
        return candidate && candidate == child(0) ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *trash = child(0);
        // Only the trash button is hit-tested; x and y are global, matching the global rectangle
        // rect() returns.
        return trash && trash->rect().contains(x, y) ? trash : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        const int at = row();
        if (at < 0)
            return {};
        if (m_kind == trashKind) {
            if (kind == QAccessible::Name)
                return localized(u"Удалить запись");
            if (kind == QAccessible::Help)
                return localized(u"Удалить");
            return {};
        }
        if (kind == QAccessible::Name)
            return m_list->model()->index(at, 0).data(Qt::AccessibleTextRole).toString();
        if (kind == QAccessible::Help && m_kind == rowKind)
            return m_list->lookOf(entry(at).record).toolTip();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        const int at = row();
        if (at < 0)
            return {};
        // visualRect is in viewport coordinates; the trash area is the delegate's enlarged hit box
        // rounded outward, and the result is mapped to global coordinates.
        QRect area = m_list->visualRect(m_list->model()->index(at, 0));
        if (m_kind == trashKind)
            area = HistoryRowDelegate::trashRect(area).toAlignedRect();
        return QRect(m_list->viewport()->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override
    {
        return m_kind == headerKind ? QAccessible::StaticText : QAccessible::Button;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const int at = row();
        if (at < 0) {
            state.invalid = true;
            return state;
        }
        // A row scrolled out of the viewport, or a hidden list, is marked offscreen but stays
        // valid.
        const QRect area = m_list->visualRect(m_list->model()->index(at, 0));
        if (!m_list->isVisible() || !m_list->viewport()->rect().intersects(area))
            state.offscreen = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Headers expose no action interface; rows and trash buttons offer only the press action.
        if (type == QAccessible::ActionInterface && m_kind != headerKind)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }
    QStringList actionNames() const override
    {
        return m_kind == headerKind ? QStringList() : QStringList{pressAction()};
    }
    void doAction(const QString &name) override
    {
        const int at = row();
        // Other action names and elements whose row has left the list do nothing.
        if (name != pressAction() || at < 0)
            return;
        const QUuid id = entry(at).record.id;
        // press() leaves the row closed while a dictation is busy; deleteRecord() acts regardless.
        if (m_kind == rowKind)
            m_list->press(id);
        else if (m_kind == trashKind)
            m_list->deleteRecord(id);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    HistoryListAccessible *listElement() const
    {
        // queryAccessibleInterface returns the base type; the cast yields null if the list carries
        // some other interface.
        return m_list ? dynamic_cast<HistoryListAccessible *>(QAccessible::queryAccessibleInterface(m_list.data()))
                      : nullptr;
    }
    // Only valid after row() returned a non-negative index.
    const HistoryListModel::Entry &entry(int at) const { return modelOf(m_list)->entry(at); }
    // The model row this element stands for now, or -1 when it left the list.
    int row() const
    {
        const HistoryListModel *model = modelOf(m_list);
        if (!model)
            return -1;
        // Every call scans the entries from the top, so each question costs time proportional to
        // the list length.
        for (int at = 0; at < model->rowCount(); ++at) {
            const HistoryListModel::Entry &candidate = model->entry(at);
            // A header entry matches only a header element with the same day key; a record entry
            // matches a row or trash element by the key its kind builds; the spacer never matches.
            if (candidate.kind == HistoryListModel::Kind::header
                    ? m_kind == headerKind && headerKey(candidate.day) == m_key
                    : candidate.kind == HistoryListModel::Kind::row && m_kind != headerKind &&
                          (m_kind == rowKind ? rowKey(candidate.record.id) : trashKey(candidate.record.id)) == m_key)
                return at;
        }
        return -1;
    }

    QPointer<HistoryList> m_list;
    Kind m_kind;
    QString m_key;
};

// The class name is ignored; any object that is not a HistoryList gets null, so other factories or
// defaults handle it.
QAccessibleInterface *listFactory(const QString &, QObject *object)
{
    if (auto *list = qobject_cast<HistoryList *>(object))
        return new HistoryListAccessible(list);
    return nullptr;
}

} // namespace

// The connection's context is the list, so Qt also breaks it if the list is destroyed first.
HistoryListAccessible::HistoryListAccessible(HistoryList *list) : QAccessibleWidget(list, QAccessible::List)
{
    // A new list (a search, a deletion, a new record) lets go of the elements of rows that left it.
    m_reset = QObject::connect(list->model(), &QAbstractItemModel::modelReset, list, [this] { forgetGoneElements(); });
}

HistoryListAccessible::~HistoryListAccessible()
{
    // Disconnect before deleting, so the lambda capturing this cannot run on a half-destroyed
    // object.
    QObject::disconnect(m_reset);
    // Every element still cached is unregistered and deleted here.
    for (const QAccessible::Id id : std::as_const(m_elements))
        QAccessible::deleteAccessibleInterface(id);
}

void HistoryListAccessible::install()
{
    // A function-local static runs its initializer once per process, so repeated install() calls
    // register the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

HistoryList *HistoryListAccessible::list() const
{
    // The static_cast holds because the factory makes this interface only for HistoryList objects.
    return static_cast<HistoryList *>(widget());
}

// Headers and rows count; the spacer does not.
int HistoryListAccessible::childCount() const
{
    const HistoryListModel *model = modelOf(list());
    if (!model)
        return 0;
    int count = 0;
    for (int at = 0; at < model->rowCount(); ++at)
        if (model->entry(at).kind != HistoryListModel::Kind::spacer)
            ++count;
    return count;
}

QAccessibleInterface *HistoryListAccessible::child(int index) const
{
    // The child index is passed on as a model row; this lines up because setDays puts the only
    // spacer after every header and row.
    return index >= 0 && index < childCount() ? entryElement(index) : nullptr;
}

int HistoryListAccessible::indexOfChild(const QAccessibleInterface *candidate) const
{
    // Walking every row through entryElement creates and caches the element of each row it passes.
    for (int at = 0; at < childCount(); ++at)
        if (entryElement(at) == candidate)
            return at;
    return -1;
}

QAccessibleInterface *HistoryListAccessible::childAt(int x, int y) const
{
    const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(at);
    // Points over the spacer or empty space give null.
    return index.isValid() ? entryElement(index.row()) : nullptr;
}

QAccessibleInterface *HistoryListAccessible::element(const QString &key, int kind) const
{
    // Mutable m_elements lets these const queries create and cache elements.
    if (const auto found = m_elements.constFind(key); found != m_elements.cend())
        return QAccessible::accessibleInterface(*found);
    auto *made = new ListElement(list(), Kind(kind), key);
    // The QAccessible registry takes the element; it is removed only through
    // deleteAccessibleInterface.
    m_elements.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

QAccessibleInterface *HistoryListAccessible::entryElement(int row) const
{
    const HistoryListModel *model = modelOf(list());
    if (!model || row < 0 || row >= model->rowCount())
        return nullptr;
    const HistoryListModel::Entry &entry = model->entry(row);
    switch (entry.kind) {
    case HistoryListModel::Kind::header:
        return element(headerKey(entry.day), headerKind);
    case HistoryListModel::Kind::row:
        return element(rowKey(entry.record.id), rowKind);
    case HistoryListModel::Kind::spacer:
        break;
    }
    return nullptr;
}

QAccessibleInterface *HistoryListAccessible::trashElement(int row) const
{
    const HistoryListModel *model = modelOf(list());
    if (!model || row < 0 || row >= model->rowCount() || model->entry(row).kind != HistoryListModel::Kind::row)
        return nullptr;
    return element(trashKey(model->entry(row).record.id), trashKind);
}

void HistoryListAccessible::forgetGoneElements()
{
    // After a reset, an element stays only while its key still matches a row; deleting a record
    // drops its row and trash elements, and its day header too once no entry of that day remains.
    for (auto it = m_elements.begin(); it != m_elements.end();) {
        QAccessibleInterface *element = QAccessible::accessibleInterface(it.value());
        if (element && element->isValid()) {
            ++it;
            continue;
        }
        // A registered id whose interface no longer exists is simply dropped from the table.
        if (element)
            QAccessible::deleteAccessibleInterface(it.value());
        it = m_elements.erase(it);
    }
}

} // namespace quorvel::ui
