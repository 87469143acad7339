/*
 * A QListView over HistoryListModel that paints rows through HistoryRowDelegate and handles the
 * pointer itself instead of using selection. It tracks three record IDs: the row under the
 * pointer, the lit row (empty while locked), and the row a left press began on; a click acts only
 * when the release lands on the pressed row. The delegate asks lookOf for each row's state, built
 * from the Actions callbacks, any of which may be empty and then counts as false or as doing
 * nothing. Menus and tooltips read the lock at the moment they act.
 */
#include "ui/panel/HistoryList.h"

#include "ui/controls/BottomFade.h"
#include "ui/controls/MenuItems.h"
#include "ui/panel/HistoryListAccessible.h"
#include "ui/panel/HistoryListModel.h"
#include "ui/panel/HistoryRowDelegate.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

namespace quorvel::ui {

HistoryList::HistoryList(HistoryListModel *model, Actions actions, QWidget *parent)
    : QListView(parent), m_model(model), m_actions(std::move(actions))
{
    HistoryListAccessible::install();
    // The delegate reads each row's look from this list through the callback and is owned by the
    // list.
    m_delegate = new HistoryRowDelegate([this](const Transcript &record) { return lookOf(record); }, this);
    setModel(model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Per-pixel scrolling moves 12 px per wheel step.
    verticalScrollBar()->setSingleStep(12);
    // Rows are never selected by the pointer or the keyboard (both handled here); selection stays on
    // only so that a selection made from outside (an assistive technology selecting a row) reaches the
    // list, which takes it as the row's click and clears it at once. Assistive technologies see the
    // rows and their trash buttons through HistoryListAccessible.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setUniformItemSizes(false);
    setSpacing(0);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Painted over the viewport's bottom, not an effect on it: an effect would draw rows that change
    // from a stale cache.
    new BottomFade(this, int(fadeHeight));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this](const QItemSelection &selected) {
        const QModelIndexList rows = selected.indexes();
        // Clearing re-emits selectionChanged with nothing selected, and that call stops at the
        // empty check below.
        selectionModel()->clearSelection();
        // Entries that are not record rows are ignored.
        if (rows.isEmpty() || m_model->entry(rows.first().row()).kind != HistoryListModel::Kind::row)
            return;
        const Transcript chosen = m_model->entry(rows.first().row()).record;
        if (!(m_actions.locked && m_actions.locked()) && m_actions.open)
            m_actions.open(chosen);
    });
    // A removed row must not stay lit: the pointer is over another record now, or over none.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // A negative row means the lit record is no longer in the model.
        if (m_hovered && m_model->rowOf(*m_hovered) < 0)
            m_hovered.reset();
    });
}

HistoryRowLook HistoryList::lookOf(const Transcript &record) const
{
    HistoryRowLook look;
    // Each flag is false when its callback is empty.
    look.locked = m_actions.locked && m_actions.locked();
    look.selected = m_actions.selected && m_actions.selected(record);
    look.copied = m_actions.copied && m_actions.copied(record);
    look.hover = m_hovered == record.id;
    return look;
}

QRect HistoryList::rowRect(const QUuid &recordID) const
{
    const int row = m_model->rowOf(recordID);
    // A record not in the model gives an empty rectangle.
    return row < 0 ? QRect() : visualRect(m_model->index(row));
}

// Opens a record as a click would, without the trash check; an unknown ID, the lock or a missing
// open callback makes it a no-op.
void HistoryList::press(const QUuid &recordID)
{
    const int row = m_model->rowOf(recordID);
    if (row < 0 || (m_actions.locked && m_actions.locked()) || !m_actions.open)
        return;
    const Transcript chosen = m_model->entry(row).record;
    m_actions.open(chosen);
}

void HistoryList::deleteRecord(const QUuid &recordID)
{
    // Only records still in the model are passed on for removal.
    if (m_model->rowOf(recordID) >= 0 && m_actions.remove)
        m_actions.remove(recordID);
}

const Transcript *HistoryList::recordAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return nullptr;
    const HistoryListModel::Entry &entry = m_model->entry(index.row());
    // The pointer is into the model's entry, so it is only good until the model changes; entries
    // that are not rows give null.
    return entry.kind == HistoryListModel::Kind::row ? &entry.record : nullptr;
}

void HistoryList::setHovered(const std::optional<QUuid> &id)
{
    // Repaints only on a real change.
    if (id == m_hovered)
        return;
    m_hovered = id;
    viewport()->update();
}

void HistoryList::mouseMoveEvent(QMouseEvent *event)
{
    const Transcript *record = recordAt(event->position().toPoint());
    const std::optional<QUuid> under = record ? std::optional(record->id) : std::nullopt;
    // Entering a row lights it up unless the rows are locked; moving on the same row changes nothing.
    if (under != m_pointerRow) {
        m_pointerRow = under;
        const bool locked = m_actions.locked && m_actions.locked();
        // While locked the pointer row is still tracked but nothing lights; lighting comes back
        // only when the pointer reaches another row.
        setHovered(under && !locked ? under : std::nullopt);
    }
    event->accept();
}

void HistoryList::mousePressEvent(QMouseEvent *event)
{
    // Every press clears the pending one; only a left press on a record row arms a new one.
    m_pressed.reset();
    if (event->button() == Qt::LeftButton)
        if (const Transcript *record = recordAt(event->position().toPoint()))
            m_pressed = record->id;
    event->accept();
}

void HistoryList::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const Transcript *record = recordAt(at);
    // Pressing on row A and releasing on row B, or off any row, does nothing.
    const bool sameRow = record && m_pressed == record->id;
    m_pressed.reset();
    event->accept();
    if (event->button() != Qt::LeftButton || !sameRow)
        return;
    // Copied so the callbacks get a value that does not point into the model, which they may
    // change.
    const Transcript chosen = *record;
    // The trash counts only on a lit row; since nothing lights while locked, a trash click then
    // falls through to the lock check and does nothing.
    if (m_hovered == chosen.id && HistoryRowDelegate::trashRect(rowRect(chosen.id)).contains(at)) {
        if (m_actions.remove)
            m_actions.remove(chosen.id);
        return;
    }
    if (m_actions.locked && m_actions.locked())
        return;
    if (m_actions.open)
        m_actions.open(chosen);
}

void HistoryList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second click is one more click, as a plain button takes it.
    mousePressEvent(event);
}

void HistoryList::leaveEvent(QEvent *event)
{
    // Both are cleared so that coming back onto the same row lights it again.
    m_pointerRow.reset();
    setHovered(std::nullopt);
    QListView::leaveEvent(event);
}

void HistoryList::contextMenuEvent(QContextMenuEvent *event)
{
    const Transcript *record = recordAt(event->pos());
    if (!record) {
        event->ignore();
        return;
    }
    const Transcript chosen = *record;
    auto *menu = new QMenu(this);
    // The menu deletes itself once closed; m_menu keeps a reference to the one shown last.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool locked = m_actions.locked && m_actions.locked();
    QPointer<HistoryList> self(this);
    // "Копировать" runs the open action; it is disabled if locked when the menu opens and checks
    // the lock again when picked.
    QAction *copy = addMenuItem(menu, {.title = QStringLiteral("Копировать"), .handler = [self, chosen] {
                                           if (self && !(self->m_actions.locked && self->m_actions.locked()) &&
                                               self->m_actions.open)
                                               self->m_actions.open(chosen);
                                       }});
    copy->setEnabled(!locked);
    // "Удалить" stays enabled while locked.
    addMenuItem(menu, {.title = QStringLiteral("Удалить"), .handler = [self, id = chosen.id] {
                           if (self && self->m_actions.remove)
                               self->m_actions.remove(id);
                       }});
    m_menu = menu;
    menu->popup(event->globalPos());
    event->accept();
}

bool HistoryList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Transcript *record = recordAt(help->pos());
        if (!record) {
            // Off any row, a shown tooltip is hidden and the event is still claimed.
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const bool locked = m_actions.locked && m_actions.locked();
        const bool overTrash =
            m_hovered == record->id && HistoryRowDelegate::trashRect(rowRect(record->id)).contains(help->pos());
        // A look with only the lock set, so the tooltip text depends on the lock alone, not on the
        // row.
        HistoryRowLook look;
        look.locked = locked;
        QToolTip::showText(help->globalPos(), overTrash ? QStringLiteral("Удалить") : look.toolTip(), viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}

void HistoryList::resizeEvent(QResizeEvent *event)
{
    // The delegate gets the new width before the base class handles the resize.
    m_delegate->setWidth(viewport()->width());
    QListView::resizeEvent(event);
    // Rows are measured for the width; a new width lays them out anew.
    scheduleDelayedItemsLayout();
}

} // namespace quorvel::ui
