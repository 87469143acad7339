/*
 * Tests a caption editor that shows confirmed text followed by a dimmed tail and writes only the
 * confirmed part back to its model. EditorFixture places the editor in its own window over a plain
 * string model and records each model write and each document change. The tests make edits through
 * keys, an input-method commit, a drop, context-menu actions and a direct slot call. They then
 * check the stored text, the model, the write count and the caret. Other groups cover how new text
 * replaces the old, how the selection survives it, and how a long dictation is split into
 * paragraphs that read back as spaces.
 */
#include "ui/transcript/CaptionEditor.h"
#include "ui/kit/ThemeColors.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quorvel::ui {
namespace {

// What the document reported changing: position, removed, added.
struct Change {
    int position;
    int removed;
    int added;
    // The defaulted equality lets EXPECT_EQ compare a recorded change with an expected triple,
    // field by field.
    friend bool operator==(const Change &, const Change &) = default;
};

// A caption editor in a window of its own over a string model, as the transcript area binds it to the
// controller's edit text.
struct EditorFixture {
    // Parent of the editor, so destroying the fixture's window also destroys the editor.
    QWidget window;
    // Stands for the owner's edit text: the editor reads it through the binding's getter and
    // replaces it through the setter.
    QString model;
    // Counts setter calls, so a refused edit (zero writes) can be told apart from one that was
    // written back.
    int writes = 0;
    CaptionEditor *editor;
    // Every contentsChange since construction or since a test last cleared the list.
    std::vector<Change> changes;

    EditorFixture(const QString &text, const QString &tail, std::optional<QString> placeholder = std::nullopt,
                  bool followsEnd = false)
        : model(text)
    {
        // The model is already set by the initializer list, and the binding reads it lazily, so
        // the editor sees the initial text at once.
        editor = new CaptionEditor(value(tail, placeholder, followsEnd), &window);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(editor);
        window.resize(360, 200);
        // The editor is the connection's context, so the recording ends when the editor is
        // destroyed.
        QObject::connect(editor->document(), &QTextDocument::contentsChange, editor,
                         [this](int position, int removed, int added) {
                             changes.push_back({position, removed, added});
                         });
    }

    // Builds the value the editor is given: a getter/setter pair over the fixture's model, the
    // tail, an optional placeholder, whether to follow the end, and a fixed top inset of 22.
    CaptionValue value(const QString &tail, std::optional<QString> placeholder = std::nullopt, bool followsEnd = false)
    {
        CaptionValue made;
        made.text = {[this] { return model; },
                     [this](const QString &text) {
                         model = text;
                         ++writes;
                     }};
        made.tail = tail;
        made.placeholder = std::move(placeholder);
        made.followsEnd = followsEnd;
        made.topInset = 22;
        return made;
    }

    // The owner's re-render after a model change.
    void show(const QString &text, const QString &tail, std::optional<QString> placeholder = std::nullopt,
              bool followsEnd = false)
    {
        // The model is set before setValue because the editor reads the new text through the
        // getter while applying the value.
        model = text;
        editor->setValue(value(tail, std::move(placeholder), followsEnd));
    }

    // The user works in the editor: its window is active and it has the keyboard.
    void focus()
    {
        // The window is shown before activation, and the active window is also set directly, so
        // focus does not depend on the platform granting it.
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        editor->setFocus();
        // Caret tests depend on the editor having the keyboard, so the test stops here if it did
        // not get focus.
        ASSERT_TRUE(window.isActiveWindow());
        ASSERT_EQ(QApplication::focusWidget(), editor);
    }

    // The anchor goes at `from` and the position at `to`; equal values give a plain caret.
    void select(int from, int to)
    {
        QTextCursor cursor(editor->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }
    // Returned in ascending order whatever the direction of the selection.
    std::pair<int, int> selection() const
    {
        const QTextCursor cursor = editor->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }
    // Includes the tail, unlike shownText, which the path test compares with the model alone.
    QString stored() const { return editor->storedText(); }
};

// Six confirmed units and a dimmed tail of three, as in a live caption.
constexpr int boundary = 6;
// The six letters of this word make the boundary; the tail is three units, including its leading
// space.
const QString word = QStringLiteral("привет");
const QString tail = QStringLiteral(" мы");

using EditPath = std::function<void(EditorFixture &)>;

// Sends only a key press. sendEvent is synchronous, so the edit is done when this returns. `text`
// carries the typed character, so Key_X with "ж" types "ж".
void key(EditorFixture &f, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(f.editor, &press);
}

// Drops text at the current caret. The assert checks that the caret rectangle's centre maps back
// to the same position, so the drop lands at the place under test.
void dropText(EditorFixture &f, const QString &text)
{
    f.window.show();
    const int at = f.editor->textCursor().position();
    QTextCursor target(f.editor->document());
    target.setPosition(at);
    const QPoint point = f.editor->cursorRect(target).center();
    ASSERT_EQ(f.editor->cursorForPosition(point).position(), at);
    QMimeData mime;
    mime.setText(text);
    // Enter, move and drop come in the order of a real drag, each sent to the viewport, which
    // handles drag events.
    QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.editor->viewport(), &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.editor->viewport(), &move);
    QDropEvent drop(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.editor->viewport(), &drop);
}

// Opens the editor's context menu as if from the keyboard at the caret, then triggers the action
// with the given object name; if several match, the last one is used.
void contextMenuAction(EditorFixture &f, const char *name)
{
    QContextMenuEvent event(QContextMenuEvent::Keyboard, f.editor->cursorRect().center(),
                            f.editor->viewport()->mapToGlobal(f.editor->cursorRect().center()));
    QApplication::sendEvent(f.editor->viewport(), &event);
    auto *menu = f.editor->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    QAction *action = nullptr;
    for (QAction *candidate : menu->actions())
        if (candidate->objectName() == QLatin1String(name))
            action = candidate;
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
    menu->close();
    // The menu is deleted so that the next call's findChild cannot return this stale menu.
    delete menu;
}

// One edit path with its expected outcome at each of the four places; an empty column means the
// editor must refuse the edit.
struct PathCase {
    const char *path;
    EditPath edit;
    // The stored text after the edit at each place, or empty when the edit must be refused.
    QString atBefore;   // caret at 3
    QString atBoundary; // caret at 6, right before the tail
    QString atAfter;    // caret at 7, inside the tail
    QString spanning;   // selection 5..7, across the boundary
};

TEST(CaptionEditorFilter, EveryEditPathAsksTheRuleAtBeforeAndAfterTheBoundary)
{
    // Gives the paste cases known content: pasting at caret 3 yields "приЖвет мы".
    QGuiApplication::clipboard()->setText(QStringLiteral("Ж"));
    const std::vector<PathCase> cases = {
        {"typing",
         [](EditorFixture &f) { key(f, Qt::Key_X, Qt::NoModifier, QStringLiteral("ж")); },
         QStringLiteral("прижвет мы"),
         QStringLiteral("приветж мы"),
         {},
         {}},
        {"backspace",
         [](EditorFixture &f) { key(f, Qt::Key_Backspace); },
         QStringLiteral("првет мы"),
         QStringLiteral("приве мы"),
         {},
         {}},
        {"delete", [](EditorFixture &f) { key(f, Qt::Key_Delete); }, QStringLiteral("приет мы"), {}, {}, {}},
        {"delete word forward", [](EditorFixture &f) { key(f, Qt::Key_Delete, Qt::ControlModifier); }, {}, {}, {}, {}},
        {"delete word backward",
         [](EditorFixture &f) { key(f, Qt::Key_Backspace, Qt::ControlModifier); },
         QStringLiteral("вет мы"),
         QStringLiteral(" мы"),
         {},
         {}},
        {"return",
         [](EditorFixture &f) { key(f, Qt::Key_Return); },
         QStringLiteral("при\nвет мы"),
         QStringLiteral("привет\n мы"),
         {},
         {}},
        {"paste",
         [](EditorFixture &f) { key(f, Qt::Key_V, Qt::ControlModifier); },
         QStringLiteral("приЖвет мы"),
         QStringLiteral("приветЖ мы"),
         {},
         {}},
        {"cut",
         [](EditorFixture &f) { key(f, Qt::Key_X, Qt::ControlModifier); },
         QStringLiteral("привет мы"),
         QStringLiteral("привет мы"),
         QStringLiteral("привет мы"),
         {}},
        {"input method",
         [](EditorFixture &f) {
             EXPECT_TRUE(f.editor->testAttribute(Qt::WA_InputMethodEnabled));
             QInputMethodEvent event(QString(), {});
             event.setCommitString(QStringLiteral("ё"));
             QApplication::sendEvent(f.editor, &event);
         },
         QStringLiteral("приёвет мы"),
         QStringLiteral("приветё мы"),
         {},
         {}},
        {"drop",
         [](EditorFixture &f) { dropText(f, QStringLiteral("Д")); },
         QStringLiteral("приДвет мы"),
         QStringLiteral("приветД мы"),
         {},
         {}},
        {"menu paste",
         [](EditorFixture &f) { contextMenuAction(f, "edit-paste"); },
         QStringLiteral("приЖвет мы"),
         QStringLiteral("приветЖ мы"),
         {},
         {}},
        {"menu delete",
         [](EditorFixture &f) { contextMenuAction(f, "edit-delete"); },
         QStringLiteral("привет мы"),
         QStringLiteral("привет мы"),
         QStringLiteral("привет мы"),
         {}},
    };
    // Each place names its selection and, through a pointer to member, the PathCase column that
    // holds its expected result.
    struct Place {
        const char *name;
        int from;
        int to;
        QString PathCase::*expected;
    };
    const Place places[] = {{"before", 3, 3, &PathCase::atBefore},
                            {"at the boundary", boundary, boundary, &PathCase::atBoundary},
                            {"after", 7, 7, &PathCase::atAfter},
                            {"spanning", 5, 7, &PathCase::spanning}};
    // Every path runs at every place on a fresh fixture, so no edit or undo state carries over
    // between runs.
    for (const PathCase &c : cases) {
        for (const Place &place : places) {
            SCOPED_TRACE(std::string(c.path) + " " + place.name);
            EditorFixture f(word, tail);
            f.select(place.from, place.to);
            c.edit(f);
            // No edit may leave the editor empty, whether it was applied or refused.
            ASSERT_FALSE(f.stored().isEmpty()) << qPrintable(f.stored());
            const QString expected = c.*(place.expected);
            // Refused: storage, model and write count are untouched. For example, Delete at 6
            // would remove the tail's space at 6..7, which ends past the boundary.
            if (expected.isEmpty()) {
                EXPECT_EQ(f.stored(), word + tail);
                EXPECT_EQ(f.model, word);
                EXPECT_EQ(f.writes, 0);
            } else {
                EXPECT_EQ(f.stored(), expected);
                // The confirmed part went back to the model, the tail stayed out of it.
                EXPECT_EQ(f.model, expected.chopped(tail.size()));
                EXPECT_EQ(f.editor->shownText(), f.model);
                EXPECT_EQ(f.editor->tailLength(), tail.size());
            }
        }
    }
}

// Only the end of the range counts: (0,6) is allowed because it ends at the boundary, while (5,7)
// is refused although it starts before it.
TEST(CaptionEditorFilter, TheRuleLooksAtTheEndOfTheRangeOnly)
{
    EditorFixture f(word, tail);
    EXPECT_EQ(f.stored(), word + tail);
    EXPECT_EQ(f.editor->confirmedLength(), boundary);
    EXPECT_TRUE(f.editor->allowsEdit(0, boundary));
    EXPECT_TRUE(f.editor->allowsEdit(boundary, boundary));
    EXPECT_FALSE(f.editor->allowsEdit(7, 7));
    EXPECT_FALSE(f.editor->allowsEdit(5, 7));
}

// Selection 5..8 crosses the boundary, and cut() reaches the document without the key or menu
// checks; the editor reverts the whole change and leaves no undo step.
TEST(CaptionEditorFilter, AnEditByAPathThatDidNotAskIsUndoneWhole)
{
    EditorFixture f(word, tail);
    f.select(5, 8);
    // The slot cut() changes the storage without a key or a menu.
    f.editor->cut();
    EXPECT_EQ(f.stored(), word + tail);
    EXPECT_EQ(f.model, word);
    EXPECT_EQ(f.writes, 0);
    EXPECT_FALSE(f.editor->document()->isUndoAvailable());
}

// Typing at 6 makes the model "приветж". Showing that same text again brings nothing new, so the
// undo stack survives. Ctrl+Z then restores "привет" and writes it, and Ctrl+Shift+Z brings the
// typed letter back.
TEST(CaptionEditorFilter, UndoAndRedoTakeBackTheUsersOwnEdit)
{
    EditorFixture f(word, tail);
    f.select(boundary, boundary);
    key(f, Qt::Key_X, Qt::NoModifier, QStringLiteral("ж"));
    ASSERT_EQ(f.model, word + QStringLiteral("ж"));
    // The owner shows the written text again: nothing new, so the undo history stays.
    f.show(f.model, tail);
    key(f, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.stored(), word + tail);
    EXPECT_EQ(f.model, word);
    key(f, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.stored(), word + QStringLiteral("ж") + tail);
    EXPECT_EQ(f.model, word + QStringLiteral("ж"));
}

// Recognised text that differs from the shown text clears the undo history, so the later Ctrl+Z
// leaves "прживет мыс" as it is.
TEST(CaptionEditorFilter, NewRecognisedTextLeavesNothingToUndo)
{
    EditorFixture f(word, tail);
    f.select(2, 2);
    key(f, Qt::Key_X, Qt::NoModifier, QStringLiteral("ж"));
    ASSERT_TRUE(f.editor->document()->isUndoAvailable());
    f.show(f.model + QStringLiteral(" мыс"), QString());
    EXPECT_FALSE(f.editor->document()->isUndoAvailable());
    key(f, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.stored(), QStringLiteral("прживет мыс"));
}

// Not editable and bound to a constant, so both typing and backspace leave the word as it was.
TEST(CaptionEditorFilter, AReadOnlyEditorTakesNoEdit)
{
    EditorFixture f(word, QString());
    CaptionValue value = f.value(QString());
    value.editable = false;
    value.text = TextBinding::constant(word);
    f.editor->setValue(value);
    f.select(2, 2);
    key(f, Qt::Key_X, Qt::NoModifier, QStringLiteral("ж"));
    key(f, Qt::Key_Backspace);
    EXPECT_EQ(f.stored(), word);
}

// The placeholder is held as a tail of 9 units with a confirmed length of 0. Typing at 0 is still
// allowed, and once the model holds "Я" the next show drops the placeholder.
TEST(CaptionEditorContent, ThePlaceholderStandsAloneAndGoesWithTheFirstTypedText)
{
    EditorFixture f(QString(), QString(), QStringLiteral("Говорите…"));
    EXPECT_EQ(f.stored(), QStringLiteral("Говорите…"));
    EXPECT_EQ(f.editor->tailLength(), 9);
    EXPECT_EQ(f.editor->confirmedLength(), 0);
    EXPECT_TRUE(f.editor->allowsEdit(0, 0));
    f.select(0, 0);
    key(f, Qt::Key_X, Qt::NoModifier, QStringLiteral("Я"));
    EXPECT_EQ(f.model, QStringLiteral("Я"));
    f.show(f.model, QString(), QStringLiteral("Говорите…"));
    EXPECT_EQ(f.stored(), QStringLiteral("Я"));
    EXPECT_EQ(f.editor->tailLength(), 0);
}

// Empty text, tail and placeholder leave the document empty with no tail.
TEST(CaptionEditorContent, NothingToShowWritesNothing)
{
    EditorFixture f{QString(), QString()};
    EXPECT_EQ(f.stored(), QString());
    EXPECT_EQ(f.editor->tailLength(), 0);
}

// "привет мы" growing to "привет мыс" is a single change at 6 that removes the 3 tail units and
// adds 4. A different start instead rebuilds from 0, removing at least all 9 shown units.
TEST(CaptionEditorContent, GrowthReplacesOnlyWhatFollowsTheShownText)
{
    struct Case {
        const char *name;
        QString text;
        QString tail;
        QString stored;
        Change change;
    };
    const std::vector<Case> cases = {
        {"the tail becomes final", word + QStringLiteral(" мыс"), QString(), QStringLiteral("привет мыс"), {6, 3, 4}},
        {"a new tail", word, QStringLiteral(" мир"), QStringLiteral("привет мир"), {6, 3, 4}},
        {"another word", QStringLiteral("пока"), QString(), QStringLiteral("пока"), {0, 9, 0}},
        {"an edited start", QStringLiteral("Привет"), tail, QStringLiteral("Привет мы"), {0, 9, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f(word, tail);
        f.changes.clear();
        f.show(c.text, c.tail);
        EXPECT_EQ(f.stored(), c.stored);
        ASSERT_FALSE(f.changes.empty());
        // A rebuild may come as several changes; growth is exactly one.
        if (c.change.position > 0) {
            EXPECT_EQ(f.changes.size(), 1u);
            EXPECT_EQ(f.changes.front(), c.change);
        } else {
            // Rebuilt whole: everything shown went first.
            EXPECT_EQ(f.changes.front().position, 0);
            EXPECT_GE(f.changes.front().removed, 9);
        }
        EXPECT_EQ(f.editor->tailLength(), c.tail.size());
    }
}

// Appending would start at the old end, but the accent joins "е" and the low surrogate completes
// the lone high one. The editor therefore rebuilds the text in a single change from 0.
TEST(CaptionEditorContent, GrowthThatJoinsTheLastCharacterRebuildsTheText)
{
    struct Case {
        const char *name;
        QString shown;
        QString next;
    };
    // A combining accent or the second half of a surrogate pair changes the last shown character.
    const std::vector<Case> cases = {
        {"combining mark", QStringLiteral("кафе"), QStringLiteral("кафе\u0301")},
        {"surrogate pair", QString(QChar(0xD83D)), QString::fromUtf16(u"\U0001F600")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f(c.shown, QString());
        f.changes.clear();
        f.show(c.next, QString());
        EXPECT_EQ(f.stored(), c.next);
        ASSERT_EQ(f.changes.size(), 1u);
        EXPECT_EQ(f.changes.front().position, 0);
    }
}

// Only the font size and colour differ from the current value; the document gets no change and the
// selection 2..4 is kept.
TEST(CaptionEditorContent, SameTextAndTailTouchNothing)
{
    EditorFixture f(word, tail);
    f.select(2, 4);
    f.changes.clear();
    CaptionValue value = f.value(tail);
    value.fontSize = 14;
    value.color = Theme::secondary;
    f.editor->setValue(value);
    EXPECT_TRUE(f.changes.empty());
    EXPECT_EQ(f.selection(), std::make_pair(2, 4));
}

// 19 and 20 give a spacing of 5; 17 and 14 give 3.
TEST(CaptionEditorContent, LineSpacingFollowsTheFontSize)
{
    EXPECT_EQ(CaptionEditor::lineSpacing(19), 5);
    EXPECT_EQ(CaptionEditor::lineSpacing(20), 5);
    EXPECT_EQ(CaptionEditor::lineSpacing(17), 3);
    EXPECT_EQ(CaptionEditor::lineSpacing(14), 3);
}

// Position 8 lies inside the tail and carries the tail colour. The current format is the text
// colour, so text typed at the boundary is not dimmed.
TEST(CaptionEditorContent, TheTailIsDimmedAndTypedTextIsNot)
{
    EditorFixture f(word, tail);
    QTextCursor at(f.editor->document());
    at.setPosition(boundary + 2);
    EXPECT_EQ(at.charFormat().foreground().color(), toQColor(Theme::nsTail));
    at.setPosition(2);
    EXPECT_EQ(at.charFormat().foreground().color(), toQColor(Theme::nsText));
    EXPECT_EQ(f.editor->currentCharFormat().foreground().color(), toQColor(Theme::nsText));
}

// A caret or selection inside the confirmed text stays put. A caret at its end or in the tail, or
// any caret without focus, moves to the new end (15). Ranges are clamped to a shorter text, so
// 4..6 over "при" becomes 3..3.
TEST(CaptionEditorCaret, TheUsersSelectionInsideTheTextSurvivesNewText)
{
    struct Case {
        const char *name;
        bool focused;
        std::pair<int, int> selection;
        QString next;
        std::pair<int, int> expected;
    };
    const QString longer = QStringLiteral("привет мир друг");
    const std::vector<Case> cases = {
        {"caret inside", true, {2, 2}, longer, {2, 2}},
        {"caret at the end of the text", true, {6, 6}, longer, {15, 15}},
        {"caret in the tail", true, {8, 8}, longer, {15, 15}},
        {"not focused", false, {2, 2}, longer, {15, 15}},
        {"selection cut to the shorter text", true, {4, 6}, QStringLiteral("при"), {3, 3}},
        {"selection kept", true, {1, 4}, longer, {1, 4}},
        {"selection up to a shorter end", true, {1, 5}, QStringLiteral("прив"), {1, 4}},
        {"caret past a shorter end", true, {5, 5}, QStringLiteral("при"), {3, 3}},
        // Where the new text has a surrogate pair or a combining accent, the kept caret goes to
        // the start of that character instead of inside it.
        {"inside a surrogate pair", true, {2, 2}, QString::fromUtf16(u"п\U0001F600ивет"), {1, 1}},
        {"inside a combining sequence", true, {3, 3}, QStringLiteral("пие\u0301вет"), {2, 2}},
    };
    // Each case starts from "привет мы" with the given selection, then gets new text with no tail.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f(word, tail);
        if (c.focused)
            f.focus();
        f.select(c.selection.first, c.selection.second);
        f.show(c.next, QString());
        EXPECT_EQ(f.selection(), c.expected);
    }
}

// The text is restored to twelve letters before the second selection, so the caret at 8 is set
// over the long text and then clamped to the five left.
TEST(CaptionEditorCaret, TheSpecCasesOfKeptRanges)
{
    // A selection 4..10 over a text that shrinks to 6 becomes 4..6; a caret at 8 with 5 left becomes 5.
    EditorFixture f(QStringLiteral("abcdefghijkl"), QString());
    f.focus();
    f.select(4, 10);
    f.show(QStringLiteral("zbcdef"), QString());
    EXPECT_EQ(f.selection(), std::make_pair(4, 6));
    f.show(QStringLiteral("abcdefghijkl"), QString());
    f.select(8, 8);
    f.show(QStringLiteral("zbcde"), QString());
    EXPECT_EQ(f.selection(), std::make_pair(5, 5));
}

// 80 words of 6 units make 480 units that overflow the 200-pixel window. With followsEnd set, a
// caret at the end scrolls to the bottom, while a caret at 2 keeps the scroll at 0.
TEST(CaptionEditorCaret, FollowingTheEndScrollsUnlessTheUserWorksInside)
{
    QString many;
    for (int i = 0; i < 80; ++i)
        many += QStringLiteral("слово ");
    for (bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "caret inside" : "caret at the end");
        EditorFixture f(many, QString(), std::nullopt, true);
        f.focus();
        QScrollBar *bar = f.editor->verticalScrollBar();
        bar->setValue(0);
        f.select(inside ? 2 : int(many.size()), inside ? 2 : int(many.size()));
        f.show(many + QStringLiteral("ещё"), QStringLiteral(" и ещё"), std::nullopt, true);
        // Without a scroll range both expectations would pass trivially, so the text must
        // overflow.
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), inside ? 0 : bar->maximum());
    }
}

} // namespace
} // namespace quorvel::ui

namespace quorvel::ui {
namespace {

// Numbered words are appended until the text reaches 1500 units; trimming drops the last trailing
// space.
QString longDictation()
{
    QString text;
    for (int i = 0; text.size() < 1500; ++i)
        text += QStringLiteral("слово%1 ").arg(i);
    return text.trimmed();
}

// A long dictation is stored in short paragraphs cut at spaces where lines wrap anyway.
struct LongFixture : EditorFixture {
    // The editor gets its text before the window exists. After the window is shown, a first growth
    // by " дальше" lays the text out at the real width and cuts it into paragraphs.
    LongFixture() : EditorFixture(longDictation(), QStringLiteral(" и ещё"))
    {
        window.show();
        // The first layout at the shown width.
        show(model + QStringLiteral(" дальше"), QStringLiteral(" и ещё"));
    }
    // Counts the document's blocks, one for each stored paragraph.
    int paragraphs() const { return editor->document()->blockCount(); }
};

TEST(CaptionEditorLongText, ShortParagraphsReadBackAsTheSpacesTheyStandFor)
{
    LongFixture f;
    const QString text = f.model;
    // More than five blocks, yet the stored text reads back as the model plus tail and nothing was
    // written: the breaks exist only in the document.
    EXPECT_GT(f.paragraphs(), 5);
    EXPECT_EQ(f.stored(), text + QStringLiteral(" и ещё"));
    EXPECT_EQ(f.editor->shownText(), text);
    EXPECT_EQ(f.writes, 0);
    // Each paragraph but the last ends where its last line ends: it breaks nothing early.
    for (QTextBlock block = f.editor->document()->begin(); block.next().isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        ASSERT_GT(layout->lineCount(), 0);
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        // The next word would not have fitted on the block's last line, allowing 40 pixels of
        // slack, so no paragraph ends before its line would have wrapped.
        EXPECT_GT(last.naturalTextWidth() + f.editor->fontMetrics().horizontalAdvance(QStringLiteral("слово9999")),
                  f.editor->document()->textWidth() - 40);
    }

    // Growth touches only the last paragraph.
    const int lastStart = f.editor->document()->lastBlock().position();
    // Growth by the tail becoming final may not touch any paragraph before the last.
    f.changes.clear();
    f.show(text + QStringLiteral(" и ещё"), QString());
    ASSERT_FALSE(f.changes.empty());
    for (const Change &change : f.changes)
        EXPECT_GE(change.position, lastStart);
    EXPECT_EQ(f.stored(), text + QStringLiteral(" и ещё"));
}

TEST(CaptionEditorLongText, EditsAndCopiesSeeTheSpaces)
{
    LongFixture f;
    const QString text = f.model;
    // The second block starts just after a break that stands for a space, so the break's position
    // is the index of that space in the model.
    const QTextBlock second = f.editor->document()->begin().next();
    const int soft = second.position() - 1;
    ASSERT_EQ(text.at(soft), QLatin1Char(' '));

    // A copy across the break carries the space.
    f.select(soft - 2, soft + 2);
    // The copied four units span the break and include the space it stands for.
    key(f, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(soft - 2, 4));

    // Backspace after the break takes the space away.
    f.select(soft + 1, soft + 1);
    // The caret right after the break deletes the break, which removes the space from the model.
    key(f, Qt::Key_Backspace);
    EXPECT_EQ(f.model, text.left(soft) + text.mid(soft + 1));

    // A typed line break is a line break, not a space.
    f.select(3, 3);
    // The model keeps its original size because backspace removed one unit and Return added one
    // '\n'.
    key(f, Qt::Key_Return);
    EXPECT_EQ(f.model.at(3), QLatin1Char('\n'));
    EXPECT_EQ(f.model.size(), text.size());
}

// A new width re-chooses the breaks, changing the paragraph count, while the stored text stays the
// same and nothing is written.
TEST(CaptionEditorLongText, AnotherWidthChoosesTheBreaksAgain)
{
    LongFixture f;
    const QString stored = f.stored();
    const int before = f.paragraphs();
    f.window.resize(600, 300);
    f.window.layout()->activate();
    EXPECT_EQ(f.stored(), stored);
    EXPECT_EQ(f.writes, 0);
    EXPECT_GT(f.paragraphs(), 1);
    EXPECT_NE(f.paragraphs(), before);
}

} // namespace
} // namespace quorvel::ui
