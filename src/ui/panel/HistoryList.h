#pragma once

#include "core/history/Transcript.h"
#include "ui/panel/HistoryRowLook.h"

#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel::ui {

class HistoryListModel;
class HistoryRowDelegate;

// The sidebar's scrolling list of day headers and rows. A click on a row opens it, the trash symbol of
// the row under the pointer deletes it, the context menu offers "Копировать" and "Удалить". While
// `locked` (a dictation is busy) rows neither open nor light up under the pointer; deleting still works.
// No keyboard selection, no scroll bars; the lowest 32 px fade out.
class HistoryList : public QListView {
    Q_OBJECT
public:
    struct Actions {
        std::function<bool()> locked;
        std::function<bool(const Transcript &)> selected;
        std::function<bool(const Transcript &)> copied;
        std::function<void(const Transcript &)> open;
        std::function<void(const QUuid &)> remove;
    };

    HistoryList(HistoryListModel *model, Actions actions, QWidget *parent = nullptr);

    std::optional<QUuid> hovered() const { return m_hovered; }
    // How the record's row looks now.
    HistoryRowLook lookOf(const Transcript &record) const;
    // The row's rectangle in the viewport; empty when it is not in the list.
    QRect rowRect(const QUuid &recordID) const;
    // What a click on the record's row does: opens it, unless a dictation is busy.
    void press(const QUuid &recordID);
    // What the row's trash symbol does: deletes the record, also while a dictation is busy.
    void deleteRecord(const QUuid &recordID);
    // The context menu last opened (it deletes itself when it closes).
    QMenu *contextMenu() const { return m_menu; }

    static constexpr double fadeHeight = 32;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    const Transcript *recordAt(const QPoint &position) const;
    void setHovered(const std::optional<QUuid> &id);

    HistoryListModel *m_model;
    HistoryRowDelegate *m_delegate;
    Actions m_actions;
    std::optional<QUuid> m_hovered;
    // The row under the pointer, lit or not.
    std::optional<QUuid> m_pointerRow;
    std::optional<QUuid> m_pressed;
    QPointer<QMenu> m_menu;
};

} // namespace quorvel::ui
