#include "ui/settings/InstructionField.h"
#include "core/settings/TextLimits.h"
#include "ui/controls/AccentCaret.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/kit/DelayedCalls.h"
#include "ui/kit/ModelBinding.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

using namespace std::chrono_literals;

struct FieldInPanel {
    ManualDelayedCalls calls;
    FloatingPanel panel;
    // The mode's name field comes first and takes the keyboard when the panel does.
    QLineEdit *name = new QLineEdit(&panel);
    InstructionField *field;
    int escapes = 0;

    explicit FieldInPanel(bool takesFocus) : field(new InstructionField(takesFocus, calls, &panel))
    {
        auto *column = new QVBoxLayout(&panel);
        column->addWidget(name);
        column->addWidget(field);
        column->addStretch();
        panel.onEscape = [this] { ++escapes; };
        panel.resize(420, 300);
    }
};

TEST(InstructionField, ShowsThePlaceholderAndItsName)
{
    InstructionField field(false);
    EXPECT_EQ(field.editor()->placeholderText(),
              QStringLiteral("Например: перепиши как короткое вежливое письмо коллеге, на «вы», без лишних слов. "
                             "Пиши на том же языке, что и надиктовано."));
    EXPECT_EQ(field.editor()->accessibleName(), QStringLiteral("Инструкция"));
    EXPECT_EQ(field.height(), 110);
    EXPECT_EQ(field.editor()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(field.editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The first line stands 9 from the left edge and 7 from the top.
    const QRect firstLine = field.editor()->cursorRect();
    EXPECT_EQ(field.editor()->viewport()->mapTo(&field, firstLine.topLeft()), QPoint(9, 7));
}

TEST(InstructionField, KeepsTheLimitedTextWithUndoAcrossTheOutsideCut)
{
    // The model keeps at most 1000 scalars, as the settings do with an instruction.
    QString model;
    InstructionField field(false);
    auto *binding = new ModelBinding(&field, [&] { field.setText(model); });
    QObject::connect(&field, &InstructionField::textEdited, binding,
                     [&](const QString &text) { binding->write([&] { model = firstUnicodeScalars(text, 1000); }); });

    field.editor()->insertPlainText(QStringLiteral("Кратко: "));
    EXPECT_EQ(model, QStringLiteral("Кратко: "));
    // 1200 scalars pasted, half of them outside the basic plane (two UTF-16 units each).
    QString pasted;
    for (int i = 0; i < 600; ++i)
        pasted += QStringLiteral("ы\U0001F600");
    QApplication::clipboard()->setText(pasted);
    field.editor()->paste();

    EXPECT_EQ(field.text().toUcs4().size(), 1000);
    EXPECT_EQ(field.text(), model);
    EXPECT_TRUE(field.text().startsWith(QStringLiteral("Кратко: ")));
    EXPECT_FALSE(field.text().back().isHighSurrogate());
    EXPECT_TRUE(field.editor()->document()->isUndoAvailable());

    // One undo takes back the paste with its cut (not just the cut, which the model would redo at
    // once); undo and redo reach the model like typing.
    field.editor()->undo();
    EXPECT_EQ(field.text(), QStringLiteral("Кратко: "));
    EXPECT_EQ(model, QStringLiteral("Кратко: "));
    field.editor()->redo();
    EXPECT_EQ(field.text().toUcs4().size(), 1000);
    EXPECT_EQ(model, field.text());

    // A change from outside, not in answer to an edit (a mode loaded), is no undo step: undo never
    // takes the program's text away, and nothing from before it comes back over it.
    model = QStringLiteral("Пиши коротко");
    binding->refresh();
    EXPECT_EQ(field.text(), model);
    EXPECT_FALSE(field.editor()->document()->isUndoAvailable());
    field.editor()->undo();
    EXPECT_EQ(field.text(), QStringLiteral("Пиши коротко"));
    EXPECT_EQ(model, QStringLiteral("Пиши коротко"));
}

TEST(InstructionField, KeepsTypedQuotesStraightAndItsCaretInTheAccent)
{
    InstructionField field(false);
    QString typed;
    QObject::connect(&field, &InstructionField::textEdited, &field, [&](const QString &text) { typed = text; });
    QTest::keyClicks(field.editor(), QStringLiteral("\"yes\" and 'no'"));
    EXPECT_EQ(field.text(), QStringLiteral("\"yes\" and 'no'"));
    EXPECT_EQ(typed, field.text());
    EXPECT_TRUE(AccentCaret::isAttached(field.editor()));
    EXPECT_EQ(field.editor()->cursorWidth(), 0);
}

TEST(InstructionField, SettingTheShownTextAgainChangesNothing)
{
    InstructionField field(false);
    int edits = 0;
    QObject::connect(&field, &InstructionField::textEdited, &field, [&] { ++edits; });
    field.setText(QStringLiteral("Пиши коротко"));
    field.editor()->moveCursor(QTextCursor::Start);
    field.setText(QStringLiteral("Пиши коротко"));
    EXPECT_EQ(field.editor()->textCursor().position(), 0);
    EXPECT_EQ(edits, 0);
}

TEST(InstructionField, StaysBetweenItsHeightsWithoutScrollBars)
{
    InstructionField field(false);
    field.resize(360, field.height());
    field.show();
    field.setText(QStringLiteral("строка\n").repeated(3));
    EXPECT_EQ(field.height(), 110);
    field.setText(QStringLiteral("строка\n").repeated(7));
    EXPECT_GT(field.height(), 110);
    EXPECT_LT(field.height(), 180);
    field.setText(QStringLiteral("строка\n").repeated(60));
    EXPECT_EQ(field.height(), 180);
    EXPECT_FALSE(field.editor()->verticalScrollBar()->isVisible());
}

// Every wrapped line of the text lies inside the field: nothing is scrolled away below the upper limit.
void expectEveryLineShown(const InstructionField &field)
{
    const QPlainTextEdit *editor = field.editor();
    EXPECT_EQ(editor->verticalScrollBar()->value(), 0);
    EXPECT_EQ(editor->verticalScrollBar()->maximum(), 0);
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    EXPECT_GE(editor->cursorRect(end).top(), 0);
    EXPECT_LE(editor->cursorRect(end).bottom(), editor->viewport()->height());
}

TEST(InstructionField, FitsItsHeightWhenShownAndWhenItsWidthChanges)
{
    // A text set before the field is shown and in a layout, as the mode editor sets a saved instruction.
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *field = new InstructionField(false);
    field->setText(
        QStringLiteral("Перепиши как короткое вежливое письмо коллеге, на «вы», без лишних слов. ").repeated(6));
    column->addWidget(field);
    page.resize(520, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const int wide = field->height();
    EXPECT_GT(wide, 110);
    EXPECT_LT(wide, 180);
    expectEveryLineShown(*field);

    // A narrower page wraps into more lines, and the field grows to keep them all in sight.
    page.resize(300, 300);
    QCoreApplication::processEvents();
    EXPECT_GT(field->height(), wide);
    if (field->height() < 180)
        expectEveryLineShown(*field);

    // Wider again, it shrinks back; every line shows.
    page.resize(520, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->height(), wide);
    expectEveryLineShown(*field);

    // Past the upper limit the text scrolls inside the field, caret in view.
    field->setText(QStringLiteral("строка\n").repeated(40));
    field->editor()->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->height(), 180);
    EXPECT_GT(field->editor()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(field->editor()->viewport()->rect().contains(field->editor()->cursorRect().center()));
}

TEST(InstructionField, PassesEscapeToThePanel)
{
    FieldInPanel f(false);
    f.panel.show();
    f.field->editor()->setFocus();
    f.field->setText(QStringLiteral("текст"));
    QTest::keyClick(f.field->editor(), Qt::Key_Escape);
    EXPECT_EQ(f.escapes, 1);
    EXPECT_EQ(f.field->text(), QStringLiteral("текст"));
}

TEST(InstructionField, TakesTheKeyboardEightyMillisecondsLaterWhenAsked)
{
    FieldInPanel asked(true);
    asked.field->setText(QStringLiteral("Пиши коротко"));
    asked.field->editor()->moveCursor(QTextCursor::Start);
    asked.panel.show();
    asked.panel.takeKeyboard();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&asked.panel));
    asked.calls.advance(79ms);
    EXPECT_FALSE(asked.field->editor()->hasFocus());
    asked.calls.advance(1ms);
    EXPECT_TRUE(asked.field->editor()->hasFocus());
    EXPECT_EQ(asked.field->editor()->textCursor().position(), QStringLiteral("Пиши коротко").size());

    FieldInPanel notAsked(false);
    EXPECT_EQ(notAsked.calls.pending(), 0u);
}

TEST(InstructionField, OutsideAWindowNeverAsksForTheKeyboard)
{
    ManualDelayedCalls calls;
    InstructionField field(true, calls);
    calls.advance(80ms);
    EXPECT_FALSE(field.editor()->hasFocus());
}

} // namespace
} // namespace quorvel::ui
