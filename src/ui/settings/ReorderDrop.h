#pragma once

#include <QUuid>
#include <Qt>

#include <functional>
#include <optional>

namespace quorvel {
class AppSettings;
}

namespace quorvel::ui {

// What a custom mode's row does while a row of the modes page is dragged over it: the dragged mode
// takes this row's place the moment the pointer enters, so the rows, their digit keys and the stored
// order follow the pointer during the drag.
class ReorderDrop {
public:
    // `dragging` reads and writes the page's dragged mode.
    ReorderDrop(QUuid target, AppSettings &settings, std::function<std::optional<QUuid>()> dragging,
                std::function<void(std::optional<QUuid>)> setDragging);

    // The pointer entered the row: the dragged mode moves to the row's index (nothing for the row's own
    // mode, or when either mode is no longer in the list).
    void dropEntered();
    // The drag over the row shows a move.
    Qt::DropAction dropUpdated() const { return Qt::MoveAction; }
    // Released over the row: the drag is over; the payload is not read. Accepted.
    bool performDrop();

    QUuid target() const { return m_target; }

private:
    QUuid m_target;
    AppSettings &m_settings;
    std::function<std::optional<QUuid>()> m_dragging;
    std::function<void(std::optional<QUuid>)> m_setDragging;
};

} // namespace quorvel::ui
