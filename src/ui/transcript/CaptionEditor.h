#pragma once

#include "core/theme/Theme.h"
#include "ui/kit/PartlyEditable.h"

#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>
#include <optional>

class QMenu;
class QTimer;

namespace quorvel::ui {

// Where the editor's confirmed text comes from and goes to. `set` may be empty: the text is then shown
// only (a record's source text).
struct TextBinding {
    std::function<QString()> get;
    std::function<void(const QString &)> set;

    static TextBinding constant(const QString &text);
};

// What the owner shows in a caption editor; the owner hands a new value on every change of its models.
struct CaptionValue {
    TextBinding text;
    // Dimmed text after the confirmed text (live recognition); never editable.
    QString tail;
    // Dimmed text shown only while the text and the tail are both empty.
    std::optional<QString> placeholder;
    // A change that puts the caret at the end also scrolls to the end of the document.
    bool followsEnd = false;
    double fontSize = 19;
    bool editable = true;
    double topInset = 0;
    ThemeColor color = Theme::nsText;
    double sideInset = 15;
};

// The panel's text surface: the confirmed text followed by a dimmed tail (or a dimmed placeholder).
//
// The user edits only the confirmed text: an edit is allowed exactly when the end of the range it
// affects does not reach beyond the confirmed text (typing right before the tail is fine; any range
// reaching into the tail is refused). Keys, paste, drag and drop, input methods and the context menu
// all ask that one rule before they change anything. Each allowed edit is written back through the
// binding at once.
//
// New content is applied incrementally while the confirmed text only grows, so a long dictation costs
// only its growth; the undo history is cleared by every real change of the content and kept when
// nothing changed. The user's caret or selection inside the confirmed text survives an update while
// the user works in this editor (its window active and the editor focused); otherwise the caret goes
// to the end of the confirmed text. Positions are UTF-16 code units, as in QString; a kept position
// never falls inside a surrogate pair or a combining sequence.
class CaptionEditor : public QTextEdit, public PartlyEditable {
    Q_OBJECT
public:
    explicit CaptionEditor(CaptionValue value, QWidget *parent = nullptr);

    // A new value from the owner: editable flag, insets, then the content.
    void setValue(CaptionValue value);
    const CaptionValue &value() const { return m_value; }

    // Brings storage, caret and scroll position up to date with this content.
    void apply(const QString &text, const QString &tail, const std::optional<QString> &placeholder, bool followsEnd);

    // The stored text as the model has it (confirmed text and dimmed part), one unit per position.
    QString storedText() const;
    const QString &shownText() const { return m_shownText; }
    const QString &shownTail() const { return m_shownTail; }
    qsizetype tailLength() const { return m_tailLength; }
    // UTF-16 length of the stored text (confirmed text and dimmed part).
    qsizetype storageLength() const;
    qsizetype confirmedLength() const;
    // The edit rule: a change of [from, to) is allowed when `to` is not beyond the confirmed text.
    bool allowsEdit(qsizetype from, qsizetype to) const;
    // The rule for the current selection (the caret without one), as cut, paste and delete ask it.
    bool allowsSelectionEdit() const override;

    // Font, colour and line spacing of the text in `color` at the value's font size: 5 px between
    // lines from 19 px up, else 3.
    QTextCharFormat captionFormat(const ThemeColor &color) const;
    static double lineSpacing(double fontSize) { return fontSize >= 19 ? 5 : 3; }
    // The height of `lines` whole lines of caption text of that size, insets not counted.
    static int linesHeight(double fontSize, int lines);
    // Room between the side inset and the text on either side, as text views conventionally keep: the
    // text starts `sideInset` + 5 px from the editor's edge (15 + 5 lines up with a 20-px inset).
    static constexpr int linePadding = 5;

    // A long dictation is one paragraph, and Qt lays out a changed paragraph whole. So the stored text
    // is cut into paragraphs of about this many units at spaces where a line wraps anyway: the space
    // is stored as a paragraph break (a soft break) that looks the same, is the same single position,
    // and reads back as the space. Only the last, short paragraph is laid out again as the text grows.
    static constexpr qsizetype paragraphChunk = 120;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Range {
        qsizetype from = 0;
        qsizetype to = 0;
    };
    // The range a key would change, or none when the key edits nothing (moves, undo, redo, copy).
    std::optional<Range> keyEditRange(QKeyEvent *event) const;
    Range selectionRange() const;
    bool allows(const Range &range) const { return allowsEdit(range.from, range.to); }
    bool userIsWorkingHere() const;
    void setInsets(double side, double top);
    void syncFromTextView();
    void restoreShown();
    void write(const QString &text, const QString &dimmed, bool followsEnd, bool whole);
    void restartCaretBlink();
    void splitLongParagraph();
    void joinSoftBreaks();
    void dropLostSoftBreaks();

    CaptionValue m_value;
    qsizetype m_tailLength = 0;
    QString m_shownText;
    QString m_shownTail;
    bool m_applying = false;
    QMargins m_insets;
    // Spaces stored as paragraph breaks (see splitLongParagraph), each tracked by a cursor at it.
    QList<QTextCursor> m_softBreaks;
    QTimer *m_blink;
    bool m_caretVisible = true;
};

} // namespace quorvel::ui
