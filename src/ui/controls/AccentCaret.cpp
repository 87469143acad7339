#include "ui/controls/AccentCaret.h"

#include "ui/kit/InterfaceStyle.h"
#include "ui/kit/ThemeColors.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>

#include <algorithm>

namespace quorvel::ui {

namespace {

constexpr const char *caretObjectName = "quorvelAccentCaret";
// QLineEdit's caret rectangle reaches this far left of the caret itself.
constexpr double caretOffset = 5;
constexpr double caretWidth = 1;

} // namespace

void AccentCaret::attach(QLineEdit *edit)
{
    if (!edit || isAttached(edit))
        return;
    edit->setProperty(InterfaceStyle::ownCaretProperty, true);
    if (edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, edit) != 0) {
        edit->setProperty(InterfaceStyle::ownCaretProperty, QVariant());
        return;
    }
    new AccentCaret(edit);
}

bool AccentCaret::isAttached(const QLineEdit *edit)
{
    return edit && edit->findChild<AccentCaret *>(QLatin1String(caretObjectName), Qt::FindDirectChildrenOnly);
}

AccentCaret::AccentCaret(QLineEdit *edit) : QObject(edit), m_edit(edit)
{
    setObjectName(QLatin1String(caretObjectName));
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    m_blink.setInterval(flash > 0 ? flash / 2 : 0);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_visible = !m_visible;
        if (m_edit)
            m_edit->update(caretRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    });
    connect(edit, &QLineEdit::cursorPositionChanged, this, &AccentCaret::restartBlink);
    connect(edit, &QLineEdit::textChanged, this, &AccentCaret::restartBlink);
    edit->installEventFilter(this);
    if (edit->hasFocus())
        restartBlink();
}

void AccentCaret::restartBlink()
{
    m_visible = true;
    if (m_edit && m_edit->hasFocus() && m_blink.interval() > 0)
        m_blink.start();
    if (m_edit)
        m_edit->update();
}

QRectF AccentCaret::caretRect() const
{
    const QRectF area = m_edit->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    return QRectF(area.x() + caretOffset, area.y(), caretWidth, std::max(0.0, area.height() - 1));
}

void AccentCaret::paintCaret()
{
    if (!m_edit->hasFocus() || !m_visible || m_edit->hasSelectedText() || m_edit->isReadOnly())
        return;
    QPainter painter(m_edit);
    painter.fillRect(caretRect(), toQColor(Theme::nsAccent));
}

bool AccentCaret::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        // The line edit paints itself first; the caret goes on top.
        watched->event(event);
        paintCaret();
        return true;
    case QEvent::FocusIn:
        restartBlink();
        break;
    case QEvent::FocusOut:
        m_blink.stop();
        m_edit->update();
        break;
    default:
        break;
    }
    return false;
}

} // namespace quorvel::ui
