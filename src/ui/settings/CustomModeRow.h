#pragma once

#include "core/modes/CustomMode.h"
#include "ui/controls/PlainButton.h"
#include "ui/settings/ReorderDrop.h"

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QMimeData;

namespace quorvel::ui {

class ClampedText;
class ModeKey;

// One custom mode on the modes page: its digit key, its name ("Без названия" when it has none) and its
// instruction ("Инструкции пока нет" while blank) on one line, and a chevron; the whole row opens the
// mode. The row is dragged to reorder the modes, and offers "Выше" and "Ниже" in its context menu and as
// accessibility actions.
//
// Only a drag of one of this process's own rows is taken, and only as a move; any other drag (text from
// another program above all, whose source would delete it after an accepted move) is refused.
class CustomModeRow : public PlainButton {
    Q_OBJECT
public:
    explicit CustomModeRow(QWidget *parent = nullptr);
    ~CustomModeRow() override;

    const CustomMode &mode() const { return m_mode; }
    QString key() const { return m_key; }
    bool isDragging() const { return m_dragging; }
    qsizetype index() const { return m_index; }
    QLabel *nameView() const { return m_name; }
    ClampedText *instructionView() const { return m_instruction; }

    // What the row shows; the page sets it anew whenever the list or the quick key changes.
    void setContent(const CustomMode &mode, const QString &key, qsizetype index, qsizetype count);
    void setDragging(bool dragging);
    void setDrop(std::unique_ptr<ReorderDrop> drop);
    ReorderDrop *drop() const { return m_drop.get(); }

    // Set by the page.
    std::function<void()> open;
    // -1 one place up, +1 one place down.
    std::function<void(int)> move;
    std::function<void()> dragStarted;
    // The drag ended, wherever it was released.
    std::function<void()> dragEnded;

    // The context menu as it is now: "Открыть", "Выше" (off for the first row), "Ниже" (off for the last).
    QMenu *makeContextMenu();

    // The payload of a dragged row: the mode's identifier as plain text, and as this process's own type.
    static QMimeData *dragPayload(const QUuid &modeID);
    // Whether a drag comes from a row of this process.
    static bool isOwnDrag(const QMimeData *data);
    static QString ownMimeType();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double cornerRadius = 7;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void startDrag();

    CustomMode m_mode;
    QString m_key;
    qsizetype m_index = 0;
    qsizetype m_count = 0;
    bool m_dragging = false;
    std::optional<QPoint> m_pressPosition;
    std::unique_ptr<ReorderDrop> m_drop;

    ModeKey *m_modeKey;
    QLabel *m_name;
    ClampedText *m_instruction;
};

} // namespace quorvel::ui
