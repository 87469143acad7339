/*
 * Tests the edit menu that EditMenu::makeFor builds for a text widget, and the global hook
 * installEditMenu that makes it every text field's context menu. The first tests check the item
 * labels with their shortcut texts, and which items are enabled for a normal, a password and a
 * read-only field. The later tests use a caption editor whose confirmed text is bound to a model
 * string and followed by a live tail. They check that cut, paste and Delete across that boundary
 * are refused by every path, both the menu and the keys, without touching the model, the clipboard
 * or the undo history.
 */
#include "app/root/EditMenu.h"
#include "ui/transcript/CaptionEditor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

// Separators become "-", so a single list comparison checks the order, the labels, the
// tab-separated shortcut texts and where the separator sits.
QStringList texts(const QMenu &menu)
{
    QStringList shown;
    for (const QAction *action : menu.actions())
        shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return shown;
}

// Keeps only the part before the tab, so "Вырезать\tCtrl+X" is compared as "Вырезать" and the
// shortcut text does not matter here.
QStringList enabled(const QMenu &menu)
{
    QStringList names;
    for (const QAction *action : menu.actions()) {
        if (!action->isSeparator() && action->isEnabled())
            names << action->text().section(u'\t', 0, 0);
    }
    return names;
}

TEST(EditMenu, HasTheSixItemsWithLinuxKeyNames)
{
    QLineEdit field;
    std::unique_ptr<QMenu> menu(EditMenu::makeFor(&field));
    ASSERT_NE(menu, nullptr);
    const QStringList expected{
        QStringLiteral("Отменить\tCtrl+Z"),
        QStringLiteral("Повторить\tCtrl+Shift+Z"),
        QStringLiteral("-"),
        QStringLiteral("Вырезать\tCtrl+X"),
        QStringLiteral("Скопировать\tCtrl+C"),
        QStringLiteral("Вставить\tCtrl+V"),
        QStringLiteral("Выбрать всё\tCtrl+A"),
    };
    EXPECT_EQ(texts(*menu), expected);
    // A null widget yields no menu rather than an empty one.
    EXPECT_EQ(EditMenu::makeFor(nullptr), nullptr);
}

TEST(EditMenu, EnablesWhatTheFieldAllowsAndActsOnIt)
{
    // The clipboard is filled first, so the paste item has something to paste.
    QApplication::clipboard()->setText(QStringLiteral("из буфера"));
    QLineEdit field;
    field.setText(QStringLiteral("текст"));
    field.selectAll();
    {
        std::unique_ptr<QMenu> menu(EditMenu::makeFor(&field));
        // Undo and redo are off because QLineEdit::setText clears the field's undo history.
        EXPECT_EQ(enabled(*menu), (QStringList{QStringLiteral("Вырезать"), QStringLiteral("Скопировать"),
                                               QStringLiteral("Вставить"), QStringLiteral("Выбрать всё")}));
        // Index 5 is paste because the separator also counts as an action: undo 0, redo 1,
        // separator 2, cut 3, copy 4, paste 5, select all 6.
        menu->actions().at(5)->trigger(); // paste over the selection
        EXPECT_EQ(field.text(), QStringLiteral("из буфера"));
    }
    {
        // A new menu is made after the paste: its undo item must now be enabled, and triggering it
        // brings back the text that was selected before.
        std::unique_ptr<QMenu> menu(EditMenu::makeFor(&field));
        EXPECT_TRUE(menu->actions().at(0)->isEnabled());
        menu->actions().at(0)->trigger();
        EXPECT_EQ(field.text(), QStringLiteral("текст"));
    }

    // A password is neither cut nor copied; a read-only field takes no paste.
    QLineEdit password;
    password.setEchoMode(QLineEdit::Password);
    password.setText(QStringLiteral("секрет"));
    password.selectAll();
    std::unique_ptr<QMenu> passwordMenu(EditMenu::makeFor(&password));
    EXPECT_EQ(enabled(*passwordMenu), (QStringList{QStringLiteral("Вставить"), QStringLiteral("Выбрать всё")}));

    QPlainTextEdit readOnly(QStringLiteral("только чтение"));
    readOnly.setReadOnly(true);
    readOnly.selectAll();
    std::unique_ptr<QMenu> readOnlyMenu(EditMenu::makeFor(&readOnly));
    EXPECT_EQ(enabled(*readOnlyMenu), (QStringList{QStringLiteral("Скопировать"), QStringLiteral("Выбрать всё")}));
}

TEST(EditMenu, IsTheContextMenuOfEveryTextField)
{
    installEditMenu();
    QLineEdit line;
    QPlainTextEdit plain;
    // A QPlainTextEdit takes its mouse events on its viewport, so the event goes there and not to
    // the widget itself.
    for (QWidget *target : {static_cast<QWidget *>(&line), static_cast<QWidget *>(plain.viewport())}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
        QApplication::sendEvent(target, &event);
        // The menu is shown as a popup rather than returned, so the test finds it as the active
        // popup widget.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Отменить\tCtrl+Z"));
        menu->close();
        // The popup is closed and events are processed before the next target, so the next lookup
        // cannot find this menu.
        QApplication::processEvents();
    }
}

// A caption editor as the live caption shows it: the confirmed text "abcdef" (the model) and the dimmed
// live tail " gh".
struct LiveCaption {
    QWidget window;
    QString model = QStringLiteral("abcdef");
    // Owned by window, its parent, which deletes it.
    ui::CaptionEditor *editor;

    LiveCaption()
    {
        ui::CaptionValue value;
        // A getter and setter pair binds the editor's confirmed text to model, so an accepted edit
        // shows up in model and the tail never does.
        value.text = {[this] { return model; }, [this](const QString &text) { model = text; }};
        value.tail = QStringLiteral(" gh");
        editor = new ui::CaptionEditor(value, &window);
        // The size keeps the point (4, 4) used by pick inside the viewport.
        editor->setGeometry(0, 0, 360, 200);
        window.resize(360, 200);
        window.show();
    }

    // Positions count over the whole document, tail included: in "!abcdef gh", select(5, 9) covers
    // "ef g".
    void select(int from, int to)
    {
        QTextCursor cursor(editor->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }

    // Opens the field's context menu, notes which items it enables and picks `title` from it.
    QStringList pick(const QString &title)
    {
        // The event carries both the local point and its global position, as a real right click
        // would.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), editor->viewport()->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(editor->viewport(), &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return {};
        // The enabled items are noted before anything is triggered, since a triggered item may
        // change the field.
        const QStringList shown = enabled(*menu);
        // Every item whose text starts with title is triggered; a title that matches none, such as
        // "—", only opens and closes the menu.
        for (QAction *action : menu->actions())
            if (action->text().startsWith(title))
                action->trigger();
        menu->close();
        QApplication::processEvents();
        return shown;
    }
};

TEST(EditMenu, TheCaptionEditorsRuleDecidesWhatCutsAndPastesIntoTheLiveTail)
{
    installEditMenu();
    const QString cutOrPasteItems[] = {QStringLiteral("Вырезать"), QStringLiteral("Вставить")};
    struct Case {
        const char *path;
        std::function<void(LiveCaption &)> edit;
    };
    const std::vector<Case> cases{
        {"menu cut", [](LiveCaption &f) { f.pick(QStringLiteral("Вырезать")); }},
        {"menu paste", [](LiveCaption &f) { f.pick(QStringLiteral("Вставить")); }},
        {"Ctrl+X", [](LiveCaption &f) { QTest::keyClick(f.editor, Qt::Key_X, Qt::ControlModifier); }},
        {"Ctrl+V", [](LiveCaption &f) { QTest::keyClick(f.editor, Qt::Key_V, Qt::ControlModifier); }},
        {"Delete", [](LiveCaption &f) { QTest::keyClick(f.editor, Qt::Key_Delete); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        LiveCaption f;
        // The user's own edit first, which undo must keep: "!abcdef" and the tail.
        f.select(0, 0);
        // The field's own edit comes first, so the test can later check that a refused edit does
        // not wipe this undo step.
        QTest::keyClick(f.editor, Qt::Key_Exclam, Qt::NoModifier);
        ASSERT_EQ(f.model, QStringLiteral("!abcdef"));
        // Any cut that went through would overwrite this text, and any paste that went through
        // would insert it.
        QApplication::clipboard()->setText(QStringLiteral("из буфера"));
        // "ef g": from inside the confirmed text into the tail.
        f.select(5, 9);

        // The menu for this selection offers neither cut nor paste.
        const QStringList offered = f.pick(QStringLiteral("—"));
        for (const QString &item : cutOrPasteItems)
            EXPECT_FALSE(offered.contains(item)) << offered.join(u',').toStdString();
        EXPECT_TRUE(offered.contains(QStringLiteral("Скопировать")));

        // The selection is set again, so every path starts from the same "ef g" range.
        f.select(5, 9);
        c.edit(f);
        // The stored text still holds the whole confirmed text and the tail, while model holds
        // only the confirmed part.
        EXPECT_EQ(f.editor->storedText(), QStringLiteral("!abcdef gh"));
        EXPECT_EQ(f.model, QStringLiteral("!abcdef"));
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("из буфера"));
        EXPECT_TRUE(f.editor->document()->isUndoAvailable()) << "the refused edit left the user's undo history";
    }

    // Inside the confirmed text the menu cuts as ever.
    LiveCaption f;
    // In "abcdef gh", the range 1..3 is "bc", which lies wholly inside the confirmed text, so the
    // cut goes through and leaves "adef".
    f.select(1, 3);
    const QStringList offered = f.pick(QStringLiteral("Вырезать"));
    EXPECT_TRUE(offered.contains(QStringLiteral("Вырезать")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bc"));
    EXPECT_EQ(f.model, QStringLiteral("adef"));
}

} // namespace
} // namespace quorvel
