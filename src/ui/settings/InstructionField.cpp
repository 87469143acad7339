#include "ui/settings/InstructionField.h"

#include "base/Localization.h"
#include "ui/controls/AccentCaret.h"
#include "ui/kit/FieldLook.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

InstructionTextEdit::InstructionTextEdit(QWidget *parent) : QPlainTextEdit(parent), m_caret(nullptr)
{
    m_caret = AccentCaret::attach(this);
}

void InstructionTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        QWidget *target = window();
        if (target && target != this) {
            QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->text());
            QCoreApplication::sendEvent(target, &forwarded);
        }
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void InstructionTextEdit::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (m_caret)
        m_caret->paintCaret();
}

QString InstructionField::placeholder()
{
    return localized(u"Например: перепиши как короткое вежливое письмо коллеге, на «вы», без лишних слов. "
                     u"Пиши на том же языке, что и надиктовано.");
}

InstructionField::InstructionField(bool takesFocus, DelayedCalls &calls, QWidget *parent)
    : QWidget(parent), m_editor(new InstructionTextEdit(this))
{
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setTabChangesFocus(true);
    m_editor->setUndoRedoEnabled(true);
    m_editor->setFont(uiFont(fontSize));
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setPlaceholderText(placeholder());
    // The vertical inset scrolls with the text as a document margin; the horizontal one adds the
    // line padding and stays put.
    m_editor->document()->setDocumentMargin(insetY);
    m_editor->setHorizontalInset(insetX + linePadding - insetY);

    QPalette palette = m_editor->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Window, Qt::transparent);
        palette.setColor(group, QPalette::Text, toQColor(Theme::nsText));
        palette.setColor(group, QPalette::PlaceholderText, toQColor(Theme::secondary));
        palette.setColor(group, QPalette::Highlight, toQColor(Theme::nsAccent, Theme::selectionAlpha));
        palette.setColor(group, QPalette::HighlightedText, toQColor(Theme::nsText));
    }
    m_editor->setPalette(palette);

    // One element for screen readers: the editor, named; the field around it is only its frame.
    m_editor->setAccessibleName(localized(u"Инструкция"));
    setFocusProxy(m_editor);
    // Drawn in the look of every text field: lighter under the pointer, with the accent ring while the
    // editor holds the keyboard.
    setAttribute(Qt::WA_Hover);
    m_editor->installEventFilter(this);

    // The editor fills the field; it is placed by hand, in the same resize that fits the height (a
    // layout would follow only on its next turn, and not at all for a resize made while showing).
    m_editor->setGeometry(rect());

    // The height follows the wrapped lines: they change with the text and with the width (a narrower
    // panel wraps more), and are measured again when the field is shown.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        fitHeight();
        if (m_settingText)
            return;
        m_reportingEdit = true;
        emit textEdited(m_editor->toPlainText());
        m_reportingEdit = false;
    });
    setFixedHeight(minimumHeight);

    if (takesFocus)
        calls.after(focusDelay, this, [this] { takeKeyboard(); });
}

QString InstructionField::text() const
{
    return m_editor->toPlainText();
}

void InstructionField::setText(const QString &text)
{
    if (text == m_editor->toPlainText())
        return;
    m_settingText = true;
    if (m_reportingEdit) {
        // A text the model changed in answer to the user's edit (an instruction cut to its limit) joins
        // that edit's undo step: undoing it must go back to before the user's edit, not to the uncut
        // text, which the model would cut again at once.
        QTextCursor cursor(m_editor->document());
        cursor.joinPreviousEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        cursor.endEditBlock();
    } else {
        // The program's own text (a mode loaded) is no edit of the user's: as an undo step, the first
        // Ctrl+Z would empty the field and the empty text would be stored at once. The history starts
        // again from it; the steps before it could not be replayed over it anyway.
        m_editor->setPlainText(text);
    }
    m_settingText = false;
}

void InstructionField::takeKeyboard()
{
    // A field that is not inside a window has nothing to take the keyboard from.
    if (window() == this)
        return;
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->moveCursor(QTextCursor::End);
}

int InstructionField::wantedHeight() const
{
    // The lines are wrapped here at the width the field has now rather than read from the editor's
    // layout, which wraps lazily and learns a new width only after its own resize: fitting must be
    // right before the field is first shown and in the same resize that narrows it.
    const QTextDocument *document = m_editor->document();
    const double margin = document->documentMargin();
    const double lineWidth = std::max(1.0, width() - 2.0 * m_editor->horizontalInset() - 2 * margin);
    double text = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), m_editor->font());
        layout.setTextOption(document->defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineWidth);
            text += line.height();
        }
        layout.endLayout();
    }
    // One pixel more than the lines: the plain-text editor counts a line as fully visible only when it
    // ends a pixel above the bottom margin, and would otherwise let the wheel scroll the first line away.
    return std::clamp(int(std::ceil(text + 2 * margin)) + 1, minimumHeight, maximumHeight);
}

void InstructionField::fitHeight()
{
    if (m_fitting)
        return;
    m_fitting = true;
    const int wanted = wantedHeight();
    if (wanted != height() || QWidget::minimumHeight() != wanted || QWidget::maximumHeight() != wanted)
        setFixedHeight(wanted);
    // Below the upper limit every line is shown: no line may stay scrolled out of sight from a time the
    // field was lower. Above it the text scrolls, keeping the caret in view.
    if (m_editor->geometry() != rect())
        m_editor->setGeometry(rect());
    if (wanted < maximumHeight) {
        if (m_editor->verticalScrollBar()->value() != 0)
            m_editor->verticalScrollBar()->setValue(0);
    } else {
        m_editor->ensureCursorVisible();
    }
    m_fitting = false;
}

void InstructionField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width())
        fitHeight();
    if (m_editor->geometry() != rect())
        m_editor->setGeometry(rect());
}

void InstructionField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitHeight();
}

bool InstructionField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void InstructionField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    field::paint(painter, QRectF(rect()),
                 {.enabled = isEnabled(), .hover = underMouse(), .focused = m_editor->hasFocus()}, cornerRadius);
}

} // namespace quorvel::ui
