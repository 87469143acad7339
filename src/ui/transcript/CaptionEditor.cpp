#include "ui/transcript/CaptionEditor.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel::ui {

namespace {

// Whether `position` lies between two grapheme clusters of `text` (never inside a surrogate pair or a
// combining sequence); the ends of the text count.
bool isClusterBoundary(const QString &text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    // Clusters are decided by their neighbourhood: looking at a window around the position keeps
    // this cheap on a long dictation.
    constexpr qsizetype reach = 32;
    const qsizetype from = std::max<qsizetype>(0, position - reach);
    const QString window = text.mid(from, std::min(text.size(), position + reach) - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(position - from);
    return finder.isAtBoundary();
}

// The nearest cluster boundary at or before `position`.
qsizetype clusterBoundaryAtOrBefore(const QString &text, qsizetype position)
{
    while (!isClusterBoundary(text, position))
        --position;
    return position;
}

} // namespace

QString CaptionEditor::storedText() const
{
    // Every unit is one position: a soft break is the space it stands for, a paragraph or line break
    // is the model's line break.
    QString text = document()->toRawText();
    for (const QTextCursor &soft : m_softBreaks)
        if (soft.position() < text.size() && text.at(soft.position()) == QChar::ParagraphSeparator)
            text[soft.position()] = QLatin1Char(' ');
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

TextBinding TextBinding::constant(const QString &text)
{
    return {[text] { return text; }, nullptr};
}

CaptionEditor::CaptionEditor(CaptionValue value, QWidget *parent)
    : QTextEdit(parent), m_value(std::move(value)), m_blink(new QTimer(this))
{
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QString());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, toQColor(m_value.color));
    setPalette(palette);
    setFont(uiFont(m_value.fontSize));
    setReadOnly(!m_value.editable);
    document()->setUndoRedoEnabled(true);
    // The accent caret is painted over the text; Qt's own would be in the text colour.
    setCursorWidth(0);
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    m_blink->setInterval(flash > 0 ? flash / 2 : 0);
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_caretVisible = !m_caretVisible;
        viewport()->update();
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, &CaptionEditor::restartCaretBlink);
    connect(this, &QTextEdit::textChanged, this, &CaptionEditor::syncFromTextView);
    setInsets(m_value.sideInset, m_value.topInset);
    setCurrentCharFormat(captionFormat(m_value.color));
    apply(m_value.text.get ? m_value.text.get() : QString(), m_value.tail, m_value.placeholder, m_value.followsEnd);
}

void CaptionEditor::setValue(CaptionValue value)
{
    m_value = std::move(value);
    setReadOnly(!m_value.editable);
    setInsets(m_value.sideInset, m_value.topInset);
    apply(m_value.text.get ? m_value.text.get() : QString(), m_value.tail, m_value.placeholder, m_value.followsEnd);
}

void CaptionEditor::setInsets(double side, double top)
{
    const int horizontal = qRound(side) + linePadding;
    const QMargins insets(horizontal, qRound(top), horizontal, qRound(top));
    if (insets == m_insets && !m_insets.isNull())
        return;
    m_insets = insets;
    // Margins of the root frame scroll with the text, as a text container's inset does.
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    format.setMargin(0);
    format.setLeftMargin(insets.left());
    format.setRightMargin(insets.right());
    format.setTopMargin(insets.top());
    format.setBottomMargin(insets.bottom());
    // A frame's format is a change of the document, but not of its text: nothing to write back.
    const bool applying = std::exchange(m_applying, true);
    document()->rootFrame()->setFrameFormat(format);
    m_applying = applying;
}

QTextCharFormat CaptionEditor::captionFormat(const ThemeColor &color) const
{
    QTextCharFormat format;
    format.setFont(uiFont(m_value.fontSize), QTextCharFormat::FontPropertiesAll);
    format.setForeground(toQColor(color));
    return format;
}

int CaptionEditor::linesHeight(double fontSize, int lines)
{
    const QFontMetricsF metrics(uiFont(fontSize));
    return int(std::ceil(lines * (metrics.lineSpacing() + lineSpacing(fontSize))));
}

qsizetype CaptionEditor::storageLength() const
{
    return std::max(0, document()->characterCount() - 1);
}

qsizetype CaptionEditor::confirmedLength() const
{
    return std::max<qsizetype>(0, storageLength() - m_tailLength);
}

bool CaptionEditor::allowsEdit(qsizetype from, qsizetype to) const
{
    return std::max(from, to) <= confirmedLength();
}

void CaptionEditor::apply(const QString &text, const QString &tail, const std::optional<QString> &placeholder,
                          bool followsEnd)
{
    const QString dimmed = (!text.isEmpty() || !tail.isEmpty()) ? tail : placeholder.value_or(QString());
    if (text == m_shownText && dimmed == m_shownTail)
        return;
    write(text, dimmed, followsEnd, false);
}

void CaptionEditor::write(const QString &text, const QString &dimmed, bool followsEnd, bool whole)
{

    const QTextCursor before = textCursor();
    const qsizetype oldLocation = std::min(before.anchor(), before.position());
    const qsizetype oldLength = std::abs(before.anchor() - before.position());
    const qsizetype oldConfirmed = confirmedLength();
    const bool keep = userIsWorkingHere() && oldLocation < oldConfirmed;
    const int keptHorizontal = horizontalScrollBar()->value();
    const int keptVertical = verticalScrollBar()->value();

    m_applying = true;
    QTextDocument *doc = document();
    // Turning undo off and on again drops the whole history: none of the user's steps refer to the new
    // content any more.
    doc->setUndoRedoEnabled(false);
    const qsizetype shownLength = m_shownText.size();
    const QString stored = storedText();
    const bool incremental = !whole && text.startsWith(m_shownText) && isClusterBoundary(text, shownLength) &&
                             stored.startsWith(m_shownText) && isClusterBoundary(stored, shownLength);
    QTextCursor cursor(doc);
    QTextBlockFormat paragraph;
    paragraph.setLineHeight(lineSpacing(m_value.fontSize), QTextBlockFormat::LineDistanceHeight);
    if (incremental) {
        cursor.setPosition(int(shownLength));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertText(text.mid(shownLength), captionFormat(m_value.color));
        cursor.insertText(dimmed, captionFormat(Theme::nsTail));
        cursor.endEditBlock();
    } else {
        m_softBreaks.clear();
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        cursor.setBlockFormat(paragraph);
        cursor.insertText(text, captionFormat(m_value.color));
        cursor.insertText(dimmed, captionFormat(Theme::nsTail));
        cursor.endEditBlock();
    }
    m_tailLength = dimmed.size();
    m_shownText = text;
    m_shownTail = dimmed;
    splitLongParagraph();
    doc->setUndoRedoEnabled(true);

    const qsizetype confirmed = confirmedLength();
    QTextCursor after(doc);
    if (keep) {
        const QString now = storedText();
        const qsizetype location = clusterBoundaryAtOrBefore(now, std::min(oldLocation, confirmed));
        const qsizetype end = clusterBoundaryAtOrBefore(
            now, location + std::min(std::max<qsizetype>(confirmed - location, 0), oldLength));
        after.setPosition(int(location));
        after.setPosition(int(end), QTextCursor::KeepAnchor);
    } else {
        after.setPosition(int(confirmed));
    }
    setTextCursor(after);
    // Typed text is never dimmed, whatever stands before the caret.
    setCurrentCharFormat(captionFormat(m_value.color));
    // Placing the caret scrolls it into view (Qt's text views do that); here only a followed end
    // scrolls. Otherwise the view stays where it was: a new editor, however short it was when its text
    // came, shows the text from the top.
    if (followsEnd && !keep) {
        // The scroll range follows the laid-out height, so the layout must be current first.
        doc->documentLayout()->documentSize();
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else {
        horizontalScrollBar()->setValue(keptHorizontal);
        verticalScrollBar()->setValue(keptVertical);
    }
    m_applying = false;
}

bool CaptionEditor::userIsWorkingHere() const
{
    return window() && window()->isActiveWindow() && QApplication::focusWidget() == this;
}

void CaptionEditor::syncFromTextView()
{
    if (m_applying)
        return;
    dropLostSoftBreaks();
    const QString stored = storedText();
    // Every user path asks the rule first. A path that does not (a slot called from outside, an
    // accessibility client) and changed the dimmed part is taken back whole.
    if (!stored.endsWith(m_shownTail)) {
        restoreShown();
        return;
    }
    const QString confirmed = stored.left(confirmedLength());
    m_shownText = confirmed;
    if (m_value.text.set && (!m_value.text.get || m_value.text.get() != confirmed))
        m_value.text.set(confirmed);
}

void CaptionEditor::restoreShown()
{
    // Rebuilt whole: the refused change leaves no trace, not even in the undo history.
    const QString text = m_shownText;
    const QString dimmed = m_shownTail;
    write(text, dimmed, false, true);
}

bool CaptionEditor::allowsSelectionEdit() const
{
    return !isReadOnly() && allows(selectionRange());
}

CaptionEditor::Range CaptionEditor::selectionRange() const
{
    const QTextCursor cursor = textCursor();
    return {std::min(cursor.anchor(), cursor.position()), std::max(cursor.anchor(), cursor.position())};
}

std::optional<CaptionEditor::Range> CaptionEditor::keyEditRange(QKeyEvent *event) const
{
    if (isReadOnly())
        return std::nullopt;
    const QTextCursor cursor = textCursor();
    const Range selection = selectionRange();
    const bool hasSelection = cursor.hasSelection();
    // The range a deleting key removes: the selection, else what moving the caret would cover.
    auto deleting = [&](QTextCursor::MoveOperation move) -> Range {
        if (hasSelection)
            return selection;
        QTextCursor probe = cursor;
        probe.movePosition(move, QTextCursor::KeepAnchor);
        return {std::min(probe.anchor(), probe.position()), std::max(probe.anchor(), probe.position())};
    };
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
        event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll))
        return std::nullopt;
    if (event->matches(QKeySequence::Cut))
        return hasSelection ? std::optional<Range>(selection) : std::nullopt;
    if (event->matches(QKeySequence::Paste))
        return selection;
    if (event->matches(QKeySequence::DeleteEndOfWord))
        return deleting(QTextCursor::NextWord);
    if (event->matches(QKeySequence::DeleteStartOfWord))
        return deleting(QTextCursor::PreviousWord);
    if (event->matches(QKeySequence::DeleteEndOfLine)) {
        if (hasSelection)
            return selection;
        // At the last position before a paragraph's end it joins the next paragraph.
        const QTextBlock block = cursor.block();
        if (cursor.position() == block.position() + block.length() - 2)
            return deleting(QTextCursor::Right);
        return deleting(QTextCursor::EndOfBlock);
    }
    if (event->matches(QKeySequence::DeleteCompleteLine)) {
        QTextCursor probe = cursor;
        probe.movePosition(QTextCursor::StartOfLine);
        probe.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        return Range{std::min<qsizetype>(probe.anchor(), selection.from),
                     std::max<qsizetype>(probe.position(), selection.to)};
    }
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Delete)
        return deleting(QTextCursor::NextCharacter);
    if (event->key() == Qt::Key_Backspace) {
        if (hasSelection)
            return selection;
        // Backspace takes back one code point (both halves of a surrogate pair), never more.
        const qsizetype position = cursor.position();
        if (position == 0)
            return Range{0, 0};
        const QString stored = storedText();
        const bool pair =
            position >= 2 && stored.at(position - 1).isLowSurrogate() && stored.at(position - 2).isHighSurrogate();
        return Range{position - (pair ? 2 : 1), position};
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab)
        return selection;
    const QString typed = event->text();
    if (!typed.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
        (typed.at(0).isPrint() || typed.at(0).isSurrogate()))
        return selection;
    return std::nullopt;
}

void CaptionEditor::keyPressEvent(QKeyEvent *event)
{
    if (const auto range = keyEditRange(event); range && !allows(*range)) {
        event->accept();
        return;
    }
    setCurrentCharFormat(captionFormat(m_value.color));
    QTextEdit::keyPressEvent(event);
}

void CaptionEditor::inputMethodEvent(QInputMethodEvent *event)
{
    if (!isReadOnly() &&
        (!event->commitString().isEmpty() || !event->preeditString().isEmpty() || event->replacementLength() > 0)) {
        Range range = selectionRange();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            const qsizetype caret = textCursor().position();
            range.from = std::min<qsizetype>(range.from, caret + event->replacementStart());
            range.to = std::max<qsizetype>(range.to, caret + event->replacementStart() + event->replacementLength());
        }
        if (!allows(range)) {
            event->ignore();
            return;
        }
    }
    setCurrentCharFormat(captionFormat(m_value.color));
    QTextEdit::inputMethodEvent(event);
}

bool CaptionEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return !isReadOnly() && source && source->hasText() && allows(selectionRange());
}

void CaptionEditor::insertFromMimeData(const QMimeData *source)
{
    // Paste and drop both end here, with the caret or selection where the text goes.
    if (!canInsertFromMimeData(source))
        return;
    // Plain text in the caption's own look, whatever the source carried.
    textCursor().insertText(source->text(), captionFormat(m_value.color));
}

void CaptionEditor::dragMoveEvent(QDragMoveEvent *event)
{
    QTextEdit::dragMoveEvent(event);
    const qsizetype at = cursorForPosition(event->position().toPoint()).position();
    if (!isReadOnly() && !allowsEdit(at, at))
        event->ignore();
}

void CaptionEditor::dropEvent(QDropEvent *event)
{
    const qsizetype at = cursorForPosition(event->position().toPoint()).position();
    // A move out of this editor also removes the dragged text from where it was.
    const bool movesOwnText = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (isReadOnly() || !allowsEdit(at, at) || (movesOwnText && !allows(selectionRange()))) {
        event->ignore();
        return;
    }
    QTextEdit::dropEvent(event);
}

void CaptionEditor::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    if (!menu)
        return;
    const bool selectionAllowed = allowsSelectionEdit();
    for (QAction *action : menu->actions()) {
        const QString name = action->objectName();
        if (name == QLatin1String("edit-cut") || name == QLatin1String("edit-delete") ||
            name == QLatin1String("edit-paste"))
            action->setEnabled(action->isEnabled() && selectionAllowed);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Shown without waiting for it: no nested event loop.
    menu->popup(event->globalPos());
}

void CaptionEditor::restartCaretBlink()
{
    m_caretVisible = true;
    if (hasFocus() && m_blink->interval() > 0)
        m_blink->start();
    viewport()->update();
}

void CaptionEditor::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    restartCaretBlink();
}

void CaptionEditor::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    m_blink->stop();
    viewport()->update();
}

void CaptionEditor::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    if (!hasFocus() || !m_caretVisible || isReadOnly() || textCursor().hasSelection())
        return;
    QPainter painter(viewport());
    const QRect caret = cursorRect();
    painter.fillRect(QRectF(caret.x(), caret.y(), 1, caret.height()), toQColor(Theme::nsAccent));
}

} // namespace quorvel::ui

namespace quorvel::ui {

void CaptionEditor::dropLostSoftBreaks()
{
    const QTextDocument *doc = document();
    m_softBreaks.removeIf(
        [doc](const QTextCursor &soft) { return doc->characterAt(soft.position()) != QChar::ParagraphSeparator; });
}

void CaptionEditor::splitLongParagraph()
{
    QTextDocument *doc = document();
    // Lay out at the width the text is shown at; an editor not yet shown splits again once it is.
    if (viewport()->width() <= 0)
        return;
    const QTextBlock last = doc->lastBlock();
    if (last.length() <= 2 * paragraphChunk)
        return;
    doc->documentLayout()->blockBoundingRect(last);
    const QTextLayout *layout = last.layout();
    if (!layout)
        return;
    // Spaces that end a line, a chunk or more apart, in the confirmed text, leaving a chunk after them:
    // all taken from the one layout of the paragraph.
    const qsizetype confirmed = confirmedLength();
    const qsizetype length = last.length() - 1;
    QList<qsizetype> spaces;
    qsizetype from = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const qsizetype end = line.textStart() + line.textLength();
        if (end - from < paragraphChunk)
            continue;
        if (end > length - paragraphChunk)
            break;
        const qsizetype at = last.position() + end - 1;
        if (at >= confirmed)
            break;
        if (doc->characterAt(int(at)) != QLatin1Char(' '))
            continue;
        spaces << at;
        from = end;
    }
    // From the end backwards, so that the positions still to come stay where they are.
    for (auto at = spaces.crbegin(); at != spaces.crend(); ++at) {
        QTextCursor cursor(doc);
        cursor.setPosition(int(*at));
        cursor.setPosition(int(*at) + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat format = cursor.charFormat();
        cursor.insertBlock(cursor.blockFormat(), format);
        QTextCursor soft(doc);
        soft.setPosition(int(*at));
        m_softBreaks << soft;
    }
}

void CaptionEditor::joinSoftBreaks()
{
    dropLostSoftBreaks();
    for (const QTextCursor &soft : std::as_const(m_softBreaks)) {
        QTextCursor cursor(document());
        cursor.setPosition(soft.position());
        cursor.setPosition(soft.position() + 1, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral(" "), cursor.charFormat());
    }
    m_softBreaks.clear();
}

void CaptionEditor::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    if (event->size().width() == event->oldSize().width())
        return;
    // Where the lines wrap has changed, so the soft breaks go and are chosen again at the new width.
    // Changing the text drops the undo history, as any change of the content does.
    const bool applying = std::exchange(m_applying, true);
    document()->setUndoRedoEnabled(false);
    joinSoftBreaks();
    splitLongParagraph();
    document()->setUndoRedoEnabled(true);
    m_applying = applying;
}

QMimeData *CaptionEditor::createMimeDataFromSelection() const
{
    // A copy or a drag carries the model's text: soft breaks are spaces again.
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(storedText().mid(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()));
    return data;
}

} // namespace quorvel::ui
