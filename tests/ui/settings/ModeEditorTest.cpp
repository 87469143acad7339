/*
 * Tests the mode editor page of the settings against a fresh SettingsFixture per test. Each test
 * adds a mode, opens an editor over it with open(), acts on the name field, the instruction field
 * or the check and delete controls, then reads the result back from the stored settings through
 * f.stored(id) rather than from the widgets. Destroying the editor with reset() is how a test sees
 * which modes are kept or discarded on close. The fixture's manual delayed calls drive the 80 ms
 * keyboard timing, and its processing stub, held shut by a gate, lets a test watch a check while
 * it is still running.
 */
#include "SettingsFixture.h"

#include "core/modes/ModeChoice.h"
#include "core/settings/TextLimits.h"
#include "ui/controls/PillButton.h"
#include "ui/kit/Fonts.h"
#include "ui/settings/CheckResult.h"
#include "ui/settings/CheckSkeleton.h"
#include "ui/settings/ClampedText.h"
#include "ui/settings/InstructionCounter.h"
#include "ui/settings/InstructionField.h"
#include "ui/settings/ModeEditor.h"
#include "ui/settings/ModeKey.h"
#include "ui/settings/SettingsNote.h"
#include "ui/settings/SettingsSection.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using quorvel::ui::ModeEditor;

namespace {

using Kind = ModeEditor::Check::Kind;

// No lone surrogate anywhere: a cut never leaves half a character.
bool isWellFormed(const QString &text)
{
    // Walks the UTF-16 units. For "a" followed by a surrogate pair: at i=1 the high half is
    // matched with i=2, i is bumped past it, and the loop ends at 3 with true.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            // A high surrogate at the very end, or one followed by anything but a low surrogate,
            // is half a character.
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            // Steps over the low half just checked, so the next turn does not see it as a lone low
            // surrogate.
            ++i;
        } else if (text[i].isLowSurrogate()) {
            // A low surrogate is reached here only when no high surrogate came before it.
            return false;
        }
    }
    // An empty string has nothing to break, so it counts as well formed.
    return true;
}

// A new fixture object is built for every TEST_F, so settings, history and delayed calls never
// leak from one test into the next.
class ModeEditorTest : public ::testing::Test {
protected:
    // The unique_ptr lets a test close the page at a chosen moment with reset(), which is when an
    // empty mode is discarded.
    std::unique_ptr<ModeEditor> open(const QUuid &id)
    {
        return std::make_unique<ModeEditor>(*f.controller, f.state, id, f.calls);
    }

    // Adds a transcript to the history; the check runs on the latest one.
    void dictate(const QString &text) { f.history.add(text, 1.0, false); }

    SettingsFixture f;
};

// One paste into a field and the length expected to survive the cut.
struct CutCase {
    const char *label;
    QString pasted;
    // Grapheme clusters for a name and scalars for an instruction are the units each limit counts
    // in.
    qsizetype characters; // grapheme clusters kept in a name, or scalars in an instruction
};

// Plain concatenation; zero or fewer repeats give an empty string.
QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST_F(ModeEditorTest, NamePastedPastItsLimitKeepsTheFirstTwentyFourCharacters)
{
    // Every piece here is one grapheme cluster, however many UTF-16 units it takes: the accented
    // letter is two scalars and the joined family is several. So 30 pasted leave 24, and exactly
    // 24 are kept whole.
    const CutCase cases[] = {
        {"latin letters", repeated(QStringLiteral("a"), 30), 24},
        {"letters with a combining accent", repeated(QStringLiteral("е\u0301"), 30), 24},
        {"family emoji joined by ZWJ", repeated(QStringLiteral("👨‍👩‍👧"), 30), 24},
        {"astral letters", repeated(QStringLiteral("𝒜"), 30), 24},
        {"exactly at the limit", repeated(QStringLiteral("𝒜"), 24), 24},
    };
    // Each case gets its own mode and editor, and the mode is deleted at the end so cases do not
    // affect each other.
    for (const CutCase &cut : cases) {
        SCOPED_TRACE(cut.label);
        const CustomMode mode = f.addMode(QString(), QStringLiteral("Перепиши"));
        auto editor = open(mode.id);
        editor->nameField()->insert(cut.pasted);

        // Read from storage, so the check covers the cut that reached the settings, not just what
        // the widget shows.
        const QString stored = f.stored(mode.id)->name;
        EXPECT_EQ(graphemeClusterCount(stored), cut.characters);
        // The cut keeps a prefix and never a reordering or a replacement.
        EXPECT_TRUE(cut.pasted.startsWith(stored));
        EXPECT_TRUE(isWellFormed(stored));
        EXPECT_EQ(editor->nameField()->text(), stored);
        EXPECT_EQ(editor->name(), stored);
        f.settings.deleteCustomMode(mode.id);
    }
}

TEST_F(ModeEditorTest, InstructionPastedPastItsLimitKeepsTheFirstThousandScalars)
{
    // Instructions count scalars, not clusters. 600 accented letters are 1200 scalars and are cut
    // to 1000, which is 500 letters. 1001 astral letters, each two UTF-16 units, keep 1000
    // scalars, which is 2000 units.
    const CutCase cases[] = {
        {"latin letters", repeated(QStringLiteral("a"), 1200), 1000},
        {"astral letters", repeated(QStringLiteral("𝒜"), 1001), 1000},
        {"letters with a combining accent", repeated(QStringLiteral("е\u0301"), 600), 1000},
        {"one below the limit", repeated(QStringLiteral("𝒜"), 999), 999},
    };
    for (const CutCase &cut : cases) {
        SCOPED_TRACE(cut.label);
        const CustomMode mode = f.addMode(QStringLiteral("Письмо"), QString());
        auto editor = open(mode.id);
        editor->instructionField()->editor()->insertPlainText(cut.pasted);

        const QString stored = f.stored(mode.id)->instruction;
        // toUcs4() turns each surrogate pair into one element, so its size is the scalar count.
        EXPECT_EQ(stored.toUcs4().size(), cut.characters);
        EXPECT_TRUE(cut.pasted.startsWith(stored));
        EXPECT_TRUE(isWellFormed(stored));
        EXPECT_EQ(editor->instructionField()->text(), stored);
        // The counter reads "count / 1000" and turns to the accent colour from 1000 up. For 999 it
        // shows "999 / 1000" in the secondary colour.
        EXPECT_EQ(editor->counter()->count(), cut.characters);
        EXPECT_EQ(editor->counter()->text(), QString::number(cut.characters) + QStringLiteral(" / 1000"));
        EXPECT_EQ(editor->counter()->colour(), cut.characters >= 1000 ? Theme::accent : Theme::secondary);
        f.settings.deleteCustomMode(mode.id);
    }
}

// Nothing waits for focus loss or a save step; each insert is in the settings before the next line
// runs.
TEST_F(ModeEditorTest, StoresEveryEditAtOnce)
{
    const CustomMode mode = f.addMode(QString(), QString());
    auto editor = open(mode.id);
    editor->nameField()->insert(QStringLiteral("Письмо"));
    EXPECT_EQ(f.stored(mode.id)->name, QStringLiteral("Письмо"));
    editor->instructionField()->editor()->insertPlainText(QStringLiteral("Вежливо"));
    EXPECT_EQ(f.stored(mode.id)->instruction, QStringLiteral("Вежливо"));
}

// The two fields of the editor, as a test reaches them.
struct EditorField {
    // Lets the next tests run the same steps against either field.
    const char *label;
    // What a screen reader calls the field: the title shown above it.
    const char16_t *accessibleName;
    // Returns the widget that takes the keys. For the instruction this is the inner plain text
    // editor, not the InstructionField around it.
    QWidget *(*widget)(ModeEditor &);
    // Picks the matching text out of a stored mode.
    QString (*stored)(const CustomMode &);
};

const EditorField editorFields[] = {
    {"name", u"Название", [](ModeEditor &editor) -> QWidget * { return editor.nameField(); },
     [](const CustomMode &mode) { return mode.name; }},
    {"instruction", u"Инструкция", [](ModeEditor &editor) -> QWidget * { return editor.instructionField()->editor(); },
     [](const CustomMode &mode) { return mode.instruction; }},
};

TEST_F(ModeEditorTest, AChangeOfAFieldsTextIsStoredWhateverMadeIt)
{
    // What a screen reader or voice control does goes through the accessibility interface, not the keys.
    struct Path {
        const char *label;
        void (*set)(QWidget *field, const QString &text);
    };
    // Five routes to the same text. Only the first goes through key events; the accessible ones
    // are what assistive tools use.
    const Path paths[] = {
        {"typed", [](QWidget *field, const QString &text) { QTest::keyClicks(field, text); }},
        {"set by a program",
         [](QWidget *field, const QString &text) {
             // The name field is a QLineEdit and the instruction editor a QPlainTextEdit, so the
             // cast picks the right setter.
             if (auto *line = qobject_cast<QLineEdit *>(field))
                 line->setText(text);
             else
                 qobject_cast<QPlainTextEdit *>(field)->setPlainText(text);
         }},
        {"accessible value",
         [](QWidget *field, const QString &text) {
             QAccessible::queryAccessibleInterface(field)->setText(QAccessible::Value, text);
         }},
        {"accessible insertion",
         [](QWidget *field, const QString &text) {
             // The field starts empty, so inserting at 0 yields exactly the text.
             QAccessible::queryAccessibleInterface(field)->editableTextInterface()->insertText(0, text);
         }},
        {"accessible replacement",
         [](QWidget *field, const QString &text) {
             // Replacing the empty range at 0 in an empty field is also an insertion of the whole
             // text.
             QAccessible::queryAccessibleInterface(field)->editableTextInterface()->replaceText(0, 0, text);
         }},
    };
    // 2 fields times 5 paths gives 10 runs, each on a new empty mode.
    for (const EditorField &field : editorFields) {
        for (const Path &path : paths) {
            SCOPED_TRACE(std::string(field.label) + ", " + path.label);
            const CustomMode mode = f.addMode(QString(), QString());
            auto editor = open(mode.id);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field.widget(*editor));
            // Without an editable text interface, the last two paths would have nothing to call.
            ASSERT_NE(accessible->editableTextInterface(), nullptr);
            EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf16(field.accessibleName));
            path.set(field.widget(*editor), QStringLiteral("Letter"));
            // Checked at once, before any event loop turn, so storing must not wait for a timer.
            EXPECT_EQ(field.stored(*f.stored(mode.id)), QStringLiteral("Letter"));
            // With the other field empty, a mode whose text was never stored would be discarded here.
            editor.reset();
            // Proves the stored text also made the mode count as non-empty when the page closed.
            EXPECT_TRUE(f.stored(mode.id).has_value());
            f.settings.deleteCustomMode(mode.id);
        }
    }
}

TEST_F(ModeEditorTest, UndoTakesBackWhatWasTypedButNeverWhatWasLoaded)
{
    struct Undo {
        const char *label;
        void (*run)(QWidget *field);
    };
    // Both the key and the direct undo call must keep the same rule.
    const Undo undos[] = {
        {"Ctrl+Z", [](QWidget *field) { QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier); }},
        // What the context menu's "Отменить" calls.
        {"the undo action",
         [](QWidget *field) {
             if (auto *line = qobject_cast<QLineEdit *>(field))
                 line->undo();
             else
                 qobject_cast<QPlainTextEdit *>(field)->undo();
         }},
    };
    struct Stored {
        const char *label;
        QString name;
        QString instruction;
    };
    const Stored modes[] = {
        {"named", QStringLiteral("Письмо"), QStringLiteral("Вежливо и коротко")},
        // Emptied, it would be discarded whole when the page goes.
        {"unnamed", QString(), QStringLiteral("Вежливо и коротко")},
    };
    // 2 fields times 2 loaded modes times 2 undo routes gives 8 runs, each with a fresh mode and
    // editor.
    for (const EditorField &field : editorFields) {
        for (const Stored &loaded : modes) {
            for (const Undo &undo : undos) {
                SCOPED_TRACE(std::string(field.label) + ", " + loaded.label + ", " + undo.label);
                const CustomMode mode = f.addMode(loaded.name, loaded.instruction);
                // The value the field was loaded with; for the unnamed mode's name field it is
                // empty.
                const QString before = field.stored(mode);
                auto editor = open(mode.id);
                QWidget *input = field.widget(*editor);
                // Focus is needed for the Ctrl+Z key click to reach the widget's shortcut
                // handling.
                input->setFocus();

                // Right after loading there is nothing to undo, so the loaded text must stay
                // stored.
                undo.run(input);
                EXPECT_EQ(field.stored(*f.stored(mode.id)), before);

                // End first, so the "!" goes after the loaded text and the stored value becomes
                // the loaded value plus "!".
                QTest::keyClick(input, Qt::Key_End);
                QTest::keyClicks(input, QStringLiteral("!"));
                EXPECT_EQ(field.stored(*f.stored(mode.id)), before + QStringLiteral("!"));
                // The first undo takes back the "!", and the second must find nothing from the
                // load to take back.
                undo.run(input);
                undo.run(input);
                EXPECT_EQ(field.stored(*f.stored(mode.id)), before);

                // On close nothing is discarded: the unnamed mode still has its instruction.
                editor.reset();
                ASSERT_TRUE(f.stored(mode.id).has_value());
                EXPECT_EQ(f.stored(mode.id)->name, loaded.name);
                EXPECT_EQ(f.stored(mode.id)->instruction, loaded.instruction);
                f.settings.deleteCustomMode(mode.id);
            }
        }
    }
}

TEST_F(ModeEditorTest, LoadingAModeStoredTooLongCutsItAtOnce)
{
    // Each Cyrillic letter is one UTF-16 unit and one cluster, so size() below equals the count
    // kept: 30 becomes 24 and 1100 becomes 1000.
    const CustomMode mode{QUuid::createUuid(), repeated(QStringLiteral("б"), 30), repeated(QStringLiteral("в"), 1100)};
    f.settings.setCustomModes({mode});
    // No edit follows opening, so the cut comes from loading alone.
    auto editor = open(mode.id);
    EXPECT_EQ(f.stored(mode.id)->name.size(), 24);
    EXPECT_EQ(f.stored(mode.id)->instruction.size(), 1000);
}

TEST_F(ModeEditorTest, AModeLeftEmptyIsDiscardedAndOneWithAnythingStays)
{
    struct Case {
        const char *label;
        QString name;
        QString instruction;
        bool kept;
    };
    // An instruction of whitespace alone counts as empty, yet a name of spaces keeps the mode.
    const Case cases[] = {
        {"untouched new mode", QString(), QString(), false},
        {"instruction of spaces and newlines", QString(), QStringLiteral("  \n\t "), false},
        {"name of spaces", QStringLiteral("   "), QString(), true},
        {"instruction only", QString(), QStringLiteral("Переведи"), true},
        {"name only", QStringLiteral("Письмо"), QString(), true},
    };
    // Empty parts are not inserted, so the untouched case sees no edit at all.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const CustomMode mode = f.addMode(QString(), QString());
        auto editor = open(mode.id);
        // A freshly added empty mode opens as new.
        EXPECT_TRUE(editor->isNew());
        if (!c.name.isEmpty())
            editor->nameField()->insert(c.name);
        if (!c.instruction.isEmpty())
            editor->instructionField()->editor()->insertPlainText(c.instruction);
        // Closing the page is where the keep-or-discard decision is made.
        editor.reset();
        EXPECT_EQ(f.stored(mode.id).has_value(), c.kept);
        // Discarded modes are already gone, so only kept ones need removing.
        if (c.kept)
            f.settings.deleteCustomMode(mode.id);
    }
}

TEST_F(ModeEditorTest, ANewModeTakesTheKeyboardInItsNameAndShowsNoDeleteBlock)
{
    dictate(QStringLiteral("Привет"));
    const CustomMode mode = f.addMode(QString(), QString());
    QWidget window;
    auto *editor = new ModeEditor(*f.controller, f.state, mode.id, f.calls, &window);
    window.show();
    window.activateWindow();
    // The focus request only works in an active window, so the test waits for activation before
    // moving the clock.
    ASSERT_TRUE(runUntil([&] { return window.isActiveWindow(); }));

    EXPECT_TRUE(editor->isBlank());
    EXPECT_TRUE(editor->checkSection()->isLast());
    // A new mode shows no delete block, and the check section is the last one shown.
    EXPECT_FALSE(editor->deleteSection()->isVisibleTo(editor));
    // The button stays disabled while the instruction is empty, even though a dictation exists.
    EXPECT_FALSE(editor->checkButton()->isEnabled());
    EXPECT_EQ(editor->checkNote()->text(),
              QStringLiteral("Напишите инструкцию — и проверьте её на последней диктовке."));

    // Nothing has focus until the manual clock passes the 80 ms delay.
    EXPECT_FALSE(editor->nameField()->hasFocus());
    f.calls.advance(std::chrono::milliseconds(80));
    EXPECT_TRUE(editor->nameField()->hasFocus());
    EXPECT_FALSE(editor->instructionField()->editor()->hasFocus());
}

TEST_F(ModeEditorTest, AnExistingModeTakesTheKeyboardInItsInstruction)
{
    const CustomMode mode = f.addMode(QStringLiteral("Письмо"), QStringLiteral("Вежливо"));
    QWidget window;
    auto *editor = new ModeEditor(*f.controller, f.state, mode.id, f.calls, &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(runUntil([&] { return window.isActiveWindow(); }));
    // A named mode with an instruction skips the name and puts the keyboard in the instruction.
    f.calls.advance(std::chrono::milliseconds(80));
    EXPECT_TRUE(editor->instructionField()->editor()->hasFocus());
    EXPECT_FALSE(editor->isBlank());
    EXPECT_FALSE(editor->checkSection()->isLast());
    EXPECT_TRUE(editor->deleteSection()->isVisibleTo(editor));
}

TEST_F(ModeEditorTest, CheckFlows)
{
    // Each case: what the history and the backend hold, then the check's state and what shows.
    struct Case {
        const char *label;
        // nullopt means the history is empty.
        std::optional<QString> latest;
        QString instruction;
        // A code here makes the processing stub fail with that error.
        std::optional<QString> failure;
        bool buttonEnabledBefore;
        QString noteBefore;
        Kind after;
        QString shown;
    };
    const Case cases[] = {
        {"no dictation yet", std::nullopt, QStringLiteral("Переведи"), std::nullopt, false,
         QStringLiteral("Надиктуйте что-нибудь — проверим режим на этом тексте."), Kind::idle, QString()},
        {"a rewrite", QStringLiteral("  привет мир  "), QStringLiteral("Переведи"), std::nullopt, true, QString(),
         Kind::done, QStringLiteral("REWRITE:   привет мир  ")},
        {"a backend failure", QStringLiteral("привет"), QStringLiteral("Переведи"), QStringLiteral("rate_limited"),
         true, QString(), Kind::failed, ServerError::message(QStringLiteral("rate_limited"))},
    };
    // A local fixture per case, since each case needs its own history and stub setup.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        SettingsFixture local;
        if (c.latest)
            local.history.add(*c.latest, 1.0, false);
        local.processing->failureCode = c.failure;
        const CustomMode mode = local.addMode(QStringLiteral("Перевод"), c.instruction);
        ModeEditor editor(*local.controller, local.state, mode.id, local.calls);

        EXPECT_EQ(editor.checkButton()->isEnabled(), c.buttonEnabledBefore);
        EXPECT_EQ(editor.checkNote()->isVisibleTo(&editor) ? editor.checkNote()->text() : QString(), c.noteBefore);
        // With the button disabled there is no check to run, so the case ends after the note.
        if (!c.buttonEnabledBefore)
            continue;
        // The gate holds the stub's answer, so the running state can be seen.
        local.processing->gate.emplace();
        editor.checkButton()->click();
        EXPECT_EQ(editor.check().kind, Kind::running);
        EXPECT_EQ(editor.checkButton()->title(), QStringLiteral("Проверяю…"));
        EXPECT_FALSE(editor.checkButton()->isEnabled());
        EXPECT_NE(qobject_cast<ui::CheckSkeleton *>(editor.checkView()), nullptr);

        // Lets the task reach the stub before the gate opens.
        drainEvents();
        local.processing->gate->set();
        ASSERT_TRUE(runUntil([&] { return editor.check().kind != Kind::running; }));
        EXPECT_EQ(editor.check().kind, c.after);
        EXPECT_EQ(editor.check().text, c.shown);
        ASSERT_EQ(local.processing->calls.size(), 1);
        // The stub gets the dictation untrimmed, and the instruction goes as a custom request.
        EXPECT_EQ(local.processing->calls[0].first, *c.latest);
        EXPECT_EQ(local.processing->calls[0].second, ProcessingRequest::custom(c.instruction));
        EXPECT_EQ(editor.checkButton()->title(), QStringLiteral("Проверить на последней диктовке"));
        EXPECT_TRUE(editor.checkButton()->isEnabled());
        if (c.after == Kind::done) {
            auto *result = qobject_cast<ui::CheckResult *>(editor.checkView());
            ASSERT_NE(result, nullptr);
            // The result view shows the source trimmed, while the rewrite keeps the stub's output,
            // spaces and all.
            EXPECT_EQ(result->source(), c.latest->trimmed());
            EXPECT_EQ(result->result(), c.shown);
        } else {
            auto *note = qobject_cast<ui::SettingsNote *>(editor.checkView());
            ASSERT_NE(note, nullptr);
            EXPECT_TRUE(note->isError());
            EXPECT_EQ(note->text(), c.shown);
        }
        // The check stores nothing.
        EXPECT_EQ(local.history.items().size(), 1);
        EXPECT_TRUE(local.history.items().first().versions.isEmpty());
    }
}

TEST_F(ModeEditorTest, TheCheckSendsTheInstructionAsItWasWhenAsked)
{
    dictate(QStringLiteral("привет"));
    const CustomMode mode = f.addMode(QStringLiteral("Перевод"), QStringLiteral(" Переведи "));
    auto editor = open(mode.id);
    f.processing->gate.emplace();
    editor->runCheck();
    // This edit comes after the check was asked for and while the gate is still shut.
    editor->instructionField()->editor()->insertPlainText(QStringLiteral(" на английский"));
    f.processing->gate->set();
    ASSERT_TRUE(runUntil([&] { return editor->check().kind == Kind::done; }));
    ASSERT_EQ(f.processing->calls.size(), 1);
    // The request keeps the instruction as it was when asked, spaces included, without the later
    // words.
    EXPECT_EQ(f.processing->calls[0].second, ProcessingRequest::custom(QStringLiteral(" Переведи ")));
}

TEST_F(ModeEditorTest, TheKeyboardComesBackToTheCheckButtonNotToDelete)
{
    dictate(QStringLiteral("привет"));
    const CustomMode mode = f.addMode(QStringLiteral("Перевод"), QStringLiteral("Переведи"));
    QWidget window;
    auto *editor = new ModeEditor(*f.controller, f.state, mode.id, f.calls, &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(runUntil([&] { return window.isActiveWindow(); }));
    editor->checkButton()->setFocus(Qt::TabFocusReason);
    f.processing->gate.emplace();
    // The check button disables itself while running, so focus has to move somewhere.
    QTest::keyClick(editor->checkButton(), Qt::Key_Space);
    ASSERT_EQ(editor->check().kind, Kind::running);
    EXPECT_FALSE(editor->deleteButton()->hasFocus());
    // A space on whatever now has focus must not start a delete confirmation.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(editor->isConfirmingDelete());

    f.processing->gate->set();
    ASSERT_TRUE(runUntil([&] { return editor->check().kind == Kind::done; }));
    // Once the check ends, the keyboard goes back to the check button.
    EXPECT_TRUE(editor->checkButton()->hasFocus());
}

TEST_F(ModeEditorTest, AnAnswerAfterThePageIsGoneChangesNothing)
{
    dictate(QStringLiteral("привет"));
    const CustomMode mode = f.addMode(QStringLiteral("Перевод"), QStringLiteral("Переведи"));
    auto editor = open(mode.id);
    f.processing->gate.emplace();
    editor->runCheck();
    drainEvents();
    ASSERT_EQ(f.processing->calls.size(), 1);
    const QList<CustomMode> before = f.settings.customModes();
    // The page is gone before the stub answers.
    editor.reset();
    f.processing->gate->set();
    drainEvents();
    // The late answer touches neither the modes nor the history.
    EXPECT_EQ(f.settings.customModes(), before);
    EXPECT_TRUE(f.history.items().first().versions.isEmpty());
}

TEST_F(ModeEditorTest, ABlankInstructionAfterASuccessKeepsTheResultWithoutANote)
{
    dictate(QStringLiteral("привет"));
    const CustomMode mode = f.addMode(QStringLiteral("Перевод"), QStringLiteral("Переведи"));
    auto editor = open(mode.id);
    editor->runCheck();
    ASSERT_TRUE(runUntil([&] { return editor->check().kind == Kind::done; }));
    editor->instructionField()->editor()->selectAll();
    editor->instructionField()->editor()->insertPlainText(QStringLiteral("   "));

    // A blank instruction disables the button but keeps the earlier result on view with no note.
    EXPECT_FALSE(editor->checkButton()->isEnabled());
    EXPECT_FALSE(editor->checkNote()->isVisibleTo(editor.get()));
    EXPECT_NE(qobject_cast<ui::CheckResult *>(editor->checkView()), nullptr);
}

TEST_F(ModeEditorTest, TheResultShowsTheLatestDictationAsItIsNow)
{
    dictate(QStringLiteral("первое"));
    const CustomMode mode = f.addMode(QStringLiteral("Перевод"), QStringLiteral("Переведи"));
    auto editor = open(mode.id);
    editor->runCheck();
    ASSERT_TRUE(runUntil([&] { return editor->check().kind == Kind::done; }));
    // Removing the dictation after the check ended empties the shown source but keeps the result.
    f.history.deleteTranscript(f.history.items().first().id);
    auto *result = qobject_cast<ui::CheckResult *>(editor->checkView());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->source(), QString());
    EXPECT_EQ(result->result(), QStringLiteral("REWRITE: первое"));
}

TEST_F(ModeEditorTest, WithoutADictationWhenTheTaskRunsTheCheckEndsEmpty)
{
    dictate(QStringLiteral("привет"));
    const CustomMode mode = f.addMode(QStringLiteral("Перевод"), QStringLiteral("Переведи"));
    auto editor = open(mode.id);
    editor->runCheck();
    // The task starts on the next turn; the dictation is gone by then.
    f.history.deleteTranscript(f.history.items().first().id);
    ASSERT_TRUE(runUntil([&] { return editor->check().kind != Kind::running; }));
    // With nothing to check, the check ends as done with empty text and never calls the backend.
    EXPECT_EQ(editor->check(), ModeEditor::Check::done(QString()));
    EXPECT_TRUE(f.processing->calls.isEmpty());
}

TEST_F(ModeEditorTest, DeletingClosesTheEditorFirstAndAppsFallBackToAsIs)
{
    const CustomMode mode = f.addMode(QStringLiteral("Письмо"), QStringLiteral("Вежливо"));
    const CustomMode other = f.addMode(QStringLiteral("Другой"), QStringLiteral("Иначе"));
    f.settings.setModeForApp(ModeChoice::custom(mode.id), QStringLiteral("gedit"));
    f.settings.setModeForApp(ModeChoice::custom(other.id), QStringLiteral("kate"));
    // A nullopt app sets the default mode, so "gedit" and the default point at the mode to delete,
    // and "kate" at the other one.
    f.settings.setModeForApp(ModeChoice::custom(mode.id), std::nullopt);
    f.state.setEditingModeID(mode.id);
    auto editor = open(mode.id);

    // Records whether the mode was still stored when the editing id changed, which shows the
    // editor is closed before the mode is removed.
    std::optional<bool> modeStillThereWhenClosed;
    QObject::connect(&f.state, &ui::PanelState::editingModeIDChanged,
                     [&] { modeStillThereWhenClosed = f.stored(mode.id).has_value(); });
    editor->deleteButton()->click();
    EXPECT_TRUE(editor->isConfirmingDelete());
    EXPECT_TRUE(editor->confirmation()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->deleteButton()->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->question()->text(), QStringLiteral("Удалить режим «Письмо»?"));
    // Cancelling brings back the delete button and leaves the mode alone.
    editor->cancelDelete();
    EXPECT_FALSE(editor->isConfirmingDelete());
    EXPECT_TRUE(editor->deleteButton()->isVisibleTo(editor.get()));

    editor->askDelete();
    editor->deleteMode();
    EXPECT_EQ(modeStillThereWhenClosed, true);
    EXPECT_EQ(f.state.editingModeID(), std::nullopt);
    EXPECT_FALSE(f.stored(mode.id));
    // Each place that used the deleted mode falls back to as-is; the other mode's app keeps its
    // choice.
    EXPECT_EQ(f.settings.modeForApp(QStringLiteral("gedit")), ModeChoice::builtIn(ProcessingMode::asIs));
    EXPECT_EQ(f.settings.modeForApp(QStringLiteral("kate")), ModeChoice::custom(other.id));
    EXPECT_EQ(f.settings.mode(), ModeChoice::builtIn(ProcessingMode::asIs));
}

TEST_F(ModeEditorTest, TheDeleteQuestionNamesAModeOfSpacesWithoutAName)
{
    const CustomMode mode = f.addMode(QStringLiteral("   "), QString());
    auto editor = open(mode.id);
    editor->askDelete();
    // A name of only spaces is shown as "Без названия" in the question.
    EXPECT_EQ(editor->question()->text(), QStringLiteral("Удалить режим «Без названия»?"));
    editor.reset();
    // A mode with a name of spaces is still kept on close.
    EXPECT_TRUE(f.stored(mode.id).has_value());
}

TEST_F(ModeEditorTest, TheModeKeyFollowsThePositionAndTheQuickKeysModifiers)
{
    f.addMode(QStringLiteral("Первый"), QString());
    f.addMode(QStringLiteral("Второй"), QString());
    const CustomMode third = f.addMode(QStringLiteral("Третий"), QString());
    f.settings.setQuickHotKey({HotKey::keyCodeR, HotKey::optionMask});
    auto editor = open(third.id);
    // The label joins a digit key picked by the mode's position with the quick hot key's
    // modifiers.
    EXPECT_EQ(editor->modeKey()->label(), HotKey({HotKey::digitKeyCodes[6], HotKey::optionMask}).displayString());

    f.settings.setQuickHotKey({HotKey::keyCodeR, HotKey::controlMask | HotKey::shiftMask});
    // Changing the quick key's modifiers updates the label of the open editor without reopening
    // it.
    EXPECT_EQ(editor->modeKey()->label(),
              HotKey({HotKey::digitKeyCodes[6], HotKey::controlMask | HotKey::shiftMask}).displayString());
    // Moves the mode at index 2 to the front, which changes the digit in the label.
    f.settings.moveCustomModes({2}, 0);
    EXPECT_EQ(editor->modeKey()->label(),
              HotKey({HotKey::digitKeyCodes[4], HotKey::controlMask | HotKey::shiftMask}).displayString());
}

TEST(ClampedText, KeepsFourLinesAndCutsTheRest)
{
    const QFont font = ui::uiFont(14);
    const QString longText = repeated(QStringLiteral("слово "), 200).trimmed();
    // Clamps to at most 4 lines at a width of 200 in the given font.
    const QString shown = ui::ClampedText::clamp(longText, font, 200, 4);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("…")));
    EXPECT_LT(shown.size(), longText.size());
    // Text that already fits comes back unchanged, with no ellipsis.
    EXPECT_EQ(ui::ClampedText::clamp(QStringLiteral("коротко"), font, 200, 4), QStringLiteral("коротко"));
    const QString sixLines = QStringLiteral("1\n2\n3\n4\n5\n6");
    const QString cut = ui::ClampedText::clamp(sixLines, font, 200, 4);
    // Six short lines keep only the first four, so three line breaks remain.
    EXPECT_EQ(cut.count(QLatin1Char('\n')), 3);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("1\n2\n3\n4")));
}

} // namespace
