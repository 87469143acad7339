/*
 * Shows one custom mode as a clickable, draggable row: a mode key, the name and a one-line
 * instruction as display-only children, with a painted chevron and a hover or drag fill. The owner
 * fills it through setContent and reacts through the open, move, dragStarted and dragEnded
 * callbacks, and drops onto the row go to the ReorderDrop handed in with setDrop. A press that
 * moves past the platform drag distance starts a Qt drag whose payload carries the process id, so
 * rows accept only drags from this process. The context menu offers opening and one-step moves,
 * disabled at the ends of the list.
 */
#include "ui/settings/CustomModeRow.h"

#include "base/Localization.h"
#include "core/theme/Theme.h"
#include "ui/controls/MenuItems.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/ClampedText.h"
#include "ui/settings/CustomModeRowAccessible.h"
#include "ui/settings/ModeKey.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

constexpr int paddingX = 10;
constexpr int paddingY = 7;
constexpr int chevronWidth = 10;

void colour(QWidget *view, const ThemeColor &colour)
{
    // Inside a button a label draws with the button's text role unless told otherwise.
    view->setForegroundRole(QPalette::WindowText);
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    view->setPalette(palette);
}

} // namespace

CustomModeRow::CustomModeRow(QWidget *parent)
    : PlainButton(parent), m_modeKey(new ModeKey(QString(), this)), m_name(new QLabel(this)),
      m_instruction(new ClampedText(1, this))
{
    CustomModeRowAccessible::install();
    setAcceptDrops(true);
    setToolTip(localized(u"Открыть режим — перетащите, чтобы поменять порядок"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    // The right margin reserves the 10 px chevron plus an 8 px gap, since the chevron is painted
    // rather than laid out.
    row->setContentsMargins(paddingX, paddingY, paddingX + chevronWidth + 8, paddingY);
    row->setSpacing(10);
    row->addWidget(m_modeKey, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(uiFont(13));
    m_instruction->setFont(uiFont(11));
    // Turning off ClampedText's text selection keeps the instruction from taking mouse input meant
    // for the row.
    m_instruction->setTextInteractionFlags(Qt::NoTextInteraction);
    colour(m_instruction, Theme::secondary);
    texts->addWidget(m_name);
    texts->addWidget(m_instruction);
    row->addLayout(texts, 1);
    // The parts only show: clicks, drags and the pointer belong to the whole row.
    for (QWidget *part :
         {static_cast<QWidget *>(m_modeKey), static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_instruction)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(this, &PlainButton::clicked, this, [this] {
        // open is an optional callback; a click with none set does nothing.
        if (open)
            open();
    });
}

CustomModeRow::~CustomModeRow() = default;

void CustomModeRow::setContent(const CustomMode &mode, const QString &key, qsizetype index, qsizetype count)
{
    m_mode = mode;
    m_key = key;
    m_index = index;
    m_count = count;
    m_modeKey->setLabel(key);
    m_name->setText(mode.displayName());
    // A mode with an empty name shows whatever displayName gives in the secondary colour.
    colour(m_name, mode.name.isEmpty() ? Theme::secondary : Theme::text);
    // A mode that is not usable shows a placeholder instead; line breaks become spaces so the
    // single clamped line fills with text rather than ending at the first break.
    QString instruction = mode.isUsable() ? mode.instruction.trimmed() : localized(u"Инструкции пока нет");
    instruction.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_instruction->setFullText(instruction);
    setAccessibleName(mode.displayName());
    update();
}

void CustomModeRow::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    update();
}

void CustomModeRow::setDrop(std::unique_ptr<ReorderDrop> drop)
{
    m_drop = std::move(drop);
}

QMenu *CustomModeRow::makeContextMenu()
{
    auto *menu = new QMenu(this);
    // Each handler holds the row by QPointer and checks its callback, so a handler that runs after
    // the row is destroyed, or before the callback is set, does nothing.
    addMenuItem(menu, {.title = localized(u"Открыть"), .handler = [row = QPointer(this)] {
                           if (row && row->open)
                               row->open();
                       }});
    QAction *up = addMenuItem(menu, {.title = localized(u"Выше"), .handler = [row = QPointer(this)] {
                                         if (row && row->move)
                                             row->move(-1);
                                     }});
    // Up is offered only below the first row and down only above the last: at index 2 of count 3,
    // up is enabled and down is not, since 3 < 3 fails.
    up->setEnabled(m_index > 0);
    QAction *down = addMenuItem(menu, {.title = localized(u"Ниже"), .handler = [row = QPointer(this)] {
                                           if (row && row->move)
                                               row->move(+1);
                                       }});
    down->setEnabled(m_index + 1 < m_count);
    return menu;
}

QString CustomModeRow::ownMimeType()
{
    return QStringLiteral("application/x-quorvel-custom-mode");
}

QMimeData *CustomModeRow::dragPayload(const QUuid &modeID)
{
    auto *data = new QMimeData;
    // The id goes without braces and in upper case both into the plain text and after the process
    // id in the row's own type.
    const QString id = modeID.toString(QUuid::WithoutBraces).toUpper();
    data->setText(id);
    // The process identifier tells our own rows from a drag of another instance or program that
    // happens to offer the same type.
    data->setData(ownMimeType(), QByteArray::number(QCoreApplication::applicationPid()) + ' ' + id.toLatin1());
    return data;
}

bool CustomModeRow::isOwnDrag(const QMimeData *data)
{
    if (!data || !data->hasFormat(ownMimeType()))
        return false;
    const QByteArray payload = data->data(ownMimeType());
    // Compares the first space-separated field with this process's id; a payload without a space
    // passes only if the whole of it equals the id.
    return payload.split(' ').value(0) == QByteArray::number(QCoreApplication::applicationPid());
}

QSize CustomModeRow::sizeHint() const
{
    // Width comes from the button's own hint and height from the child layout, so the row is as
    // tall as its key and two text lines plus padding.
    return QSize(PlainButton::sizeHint().width(), layout()->sizeHint().height());
}

QSize CustomModeRow::minimumSizeHint() const
{
    // A zero minimum width lets the row shrink horizontally; the one-line instruction then takes
    // the width it gets and is cut to fit.
    return QSize(0, layout()->minimumSize().height());
}

void CustomModeRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The drag fill wins over hover, so the source row stays marked during its own drag.
    if (m_dragging)
        painter.fillPath(shape, toQColor(Theme::selectedFill));
    else if (isHovered())
        painter.fillPath(shape, toQColor(Theme::hoverFill));
    const QRectF chevron(width() - paddingX - chevronWidth, 0, chevronWidth, height());
    symbols::paint(painter, chevron, QStringLiteral("chevron.right"), 10, FontWeight::semibold,
                   toQColor(Theme::secondary));
    paintFocusRing(painter, shape);
}

void CustomModeRow::mousePressEvent(QMouseEvent *event)
{
    // Only a left press is recorded as a possible drag start; the button still handles every
    // press.
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    PlainButton::mousePressEvent(event);
}

void CustomModeRow::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the Manhattan length: 3 px right and 4 px down count as 7 against the
    // platform's drag distance.
    if (m_pressPosition && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - *m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared first so the rest of the same press cannot start a second drag.
        m_pressPosition.reset();
        startDrag();
        return;
    }
    PlainButton::mouseMoveEvent(event);
}

void CustomModeRow::startDrag()
{
    // The drag takes the release, so the press must not end as a click.
    setDown(false);
    if (dragStarted)
        dragStarted();
    QPointer<CustomModeRow> self(this);
    auto *drag = new QDrag(this);
    drag->setMimeData(dragPayload(m_mode.id));
    // The pixmap is the row as painted at this moment, and the hot spot keeps the pointer at the
    // same place over it.
    drag->setPixmap(grab());
    drag->setHotSpot(mapFromGlobal(QCursor::pos()));
    // Qt's drag runs its own loop until the release; the rows stay in place meanwhile (the page
    // refills them instead of making new ones), so this row is still there when it returns.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    // The row is checked again after the nested drag loop before dragEnded runs.
    if (self && self->dragEnded)
        self->dragEnded();
}

void CustomModeRow::dragEnterEvent(QDragEnterEvent *event)
{
    // A row without a drop handler, or a drag not from this process, refuses the drag so no drop
    // target shows here.
    if (!m_drop || !isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The handler picks the shown action for the pointer's position; dropEntered runs only on
    // entering, after the event is accepted.
    event->setDropAction(m_drop->dropUpdated());
    event->accept();
    m_drop->dropEntered();
}

void CustomModeRow::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_drop || !isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(m_drop->dropUpdated());
    event->accept();
}

void CustomModeRow::dropEvent(QDropEvent *event)
{
    if (!m_drop || !isOwnDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // The event is accepted only when performDrop reports success, so a refused drop does not end
    // the source's exec as a move.
    event->setDropAction(Qt::MoveAction);
    if (m_drop->performDrop())
        event->accept();
}

void CustomModeRow::contextMenuEvent(QContextMenuEvent *event)
{
    // A builder is passed rather than a menu, so each menu reflects the index and count at the
    // time it opens.
    popUpFreshMenu([this] { return makeContextMenu(); }, event->globalPos());
    event->accept();
}

} // namespace quorvel::ui
