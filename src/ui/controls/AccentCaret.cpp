/*
 * Attaches a helper object to a line edit or a plain-text edit, and the helper paints the caret
 * after the field has painted. Each attach picks the canvas to paint on and supplies two closures:
 * one gives the caret's rectangle, the other tells when to hide it. The helper is a child of the
 * field and is found again by its object name. Its timer blinks the caret, cursor and text changes
 * and focus-in restart the blink, and focus-out stops it.
 */
#include "ui/controls/AccentCaret.h"

#include "ui/kit/InterfaceStyle.h"
#include "ui/kit/ThemeColors.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleHints>

#include <algorithm>

namespace quorvel::ui {

namespace {

constexpr const char *caretObjectName = "quorvelAccentCaret";
// QLineEdit's caret rectangle reaches this far left of the caret itself.
constexpr double lineEditCaretOffset = 5;
constexpr double caretWidth = 1;

} // namespace

void AccentCaret::attach(QLineEdit *edit)
{
    if (!edit || isAttached(edit))
        return;
    edit->setProperty(InterfaceStyle::ownCaretProperty, true);
    // The property asks the interface style for a zero-width caret; if the style still reports a
    // width it ignores the property, so the property is taken back and no second caret is added.
    if (edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, edit) != 0) {
        edit->setProperty(InterfaceStyle::ownCaretProperty, QVariant());
        return;
    }
    auto *caret = new AccentCaret(
        edit, edit,
        [edit] {
            const QRectF area = edit->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
            // The query's rectangle starts lineEditCaretOffset left of the caret; the height loses
            // one pixel but never goes below zero.
            return QRectF(area.x() + lineEditCaretOffset, area.y(), caretWidth, std::max(0.0, area.height() - 1));
        },
        [edit] { return edit->hasSelectedText() || edit->isReadOnly(); });
    connect(edit, &QLineEdit::cursorPositionChanged, caret, &AccentCaret::restartBlink);
    connect(edit, &QLineEdit::textChanged, caret, &AccentCaret::restartBlink);
}

AccentCaret *AccentCaret::attach(QPlainTextEdit *edit)
{
    if (!edit)
        return nullptr;
    // A second attach returns the caret already made, so the edit's paintEvent can still reach
    // paintCaret.
    if (isAttached(edit))
        return edit->findChild<AccentCaret *>(QLatin1String(caretObjectName), Qt::FindDirectChildrenOnly);
    edit->setCursorWidth(0);
    auto *caret = new AccentCaret(
        edit, edit->viewport(),
        [edit] {
            const QRectF area = edit->cursorRect();
            return QRectF(area.x(), area.y(), caretWidth, area.height());
        },
        [edit] { return edit->textCursor().hasSelection() || edit->isReadOnly(); });
    connect(edit, &QPlainTextEdit::cursorPositionChanged, caret, &AccentCaret::restartBlink);
    connect(edit, &QPlainTextEdit::textChanged, caret, &AccentCaret::restartBlink);
    return caret;
}

bool AccentCaret::isAttached(const QWidget *field)
{
    return field && field->findChild<AccentCaret *>(QLatin1String(caretObjectName), Qt::FindDirectChildrenOnly);
}

AccentCaret::AccentCaret(QWidget *field, QWidget *canvas, std::function<QRectF()> caret, std::function<bool()> hidden)
    : QObject(field), m_field(field), m_canvas(canvas), m_caret(std::move(caret)), m_hidden(std::move(hidden))
{
    setObjectName(QLatin1String(caretObjectName));
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // Each tick flips between shown and hidden, so half the flash time makes one full flash; a
    // flash time of zero or less gives interval 0, which restartBlink never starts, leaving a
    // steady caret.
    m_blink.setInterval(flash > 0 ? flash / 2 : 0);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_visible = !m_visible;
        if (m_canvas)
            m_canvas->update(m_caret().toAlignedRect().adjusted(-1, -1, 1, 1));
    });
    field->installEventFilter(this);
    if (field->hasFocus())
        restartBlink();
}

void AccentCaret::restartBlink()
{
    // Any edit shows the caret solid; start restarts a running timer, so the next flip is a full
    // interval away.
    m_visible = true;
    if (m_field && m_field->hasFocus() && m_blink.interval() > 0)
        m_blink.start();
    if (m_canvas)
        m_canvas->update();
}

void AccentCaret::paintCaret()
{
    if (!m_field || !m_canvas || !m_field->hasFocus() || !m_visible || m_hidden())
        return;
    QPainter painter(m_canvas);
    painter.fillRect(m_caret(), toQColor(Theme::nsAccent));
}

bool AccentCaret::eventFilter(QObject *watched, QEvent *event)
{
    // A line edit is its own canvas and paints directly.
    if (watched == m_canvas && watched == m_field && event->type() == QEvent::Paint) {
        // The field paints itself first; the caret goes on top.
        watched->event(event);
        paintCaret();
        return true;
    }
    if (watched == m_field && event->type() == QEvent::FocusIn)
        restartBlink();
    if (watched == m_field && event->type() == QEvent::FocusOut) {
        m_blink.stop();
        if (m_canvas)
            m_canvas->update();
    }
    // Focus events still reach the field.
    return false;
}

} // namespace quorvel::ui
