/*
 * Checks what a screen reader gets from the custom controls through QAccessible: the role, the
 * name and the value, each kept apart. spoken reads these three from a widget's accessible
 * interface, and announced counts, depth first, the elements of an accessible subtree that carry a
 * given name. The case table builds each control on a page of its own and compares all three
 * texts.
 */
#include "ui/controls/CapsuleMenuButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/Keycap.h"
#include "ui/controls/PillButton.h"
#include "ui/controls/SettingsMenuButton.h"
#include "ui/settings/InstructionField.h"
#include "ui/settings/ModeKey.h"
#include "ui/settings/SettingsRow.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>

namespace quorvel::ui {
namespace {

// A menu factory that gives no menu, so the menu buttons can be built without one; its address is
// passed as the factory.
QMenu *noMenu()
{
    return nullptr;
}

// The three things heard from a control, compared field by field with the expected ones.
struct Spoken {
    QAccessible::Role role;
    QString name;
    QString value;
};

// Without an accessible interface the result is NoRole with empty texts, so the role expectation
// fails instead of the test crashing.
Spoken spoken(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return {QAccessible::NoRole, {}, {}};
    return {accessible->role(), accessible->text(QAccessible::Name), accessible->text(QAccessible::Value)};
}

// Every element in the subtree of `root` that a screen reader announces with `name`.
int announced(QAccessibleInterface *root, const QString &name)
{
    // Counts the root itself, then adds each child's subtree; a node with no children ends the
    // recursion.
    int count = root->text(QAccessible::Name) == name ? 1 : 0;
    for (int i = 0; i < root->childCount(); ++i)
        count += announced(root->child(i), name);
    return count;
}

TEST(Accessibility, EachControlHasItsRoleItsNameAndItsValueApart)
{
    struct Case {
        const char *what;
        std::function<QWidget *(QWidget &page)> make;
        Spoken expected;
    };
    // Each factory parents its control into the given page, directly or through a SettingsRow, so
    // the page deletes it at the end of its loop pass.
    const Case cases[] = {
        {"a settings menu in a row is a combo box named by the row's label, its choice the value",
         [](QWidget &page) {
             // The menu is made without a parent; the row takes it in, and the row's label becomes
             // the menu's accessible name.
             auto *menu = new SettingsMenuButton(QStringLiteral("Встроенный микрофон"), true, &noMenu);
             new SettingsRow(QStringLiteral("Микрофон"), menu, &page);
             return menu;
         },
         {QAccessible::ComboBox, QStringLiteral("Микрофон"), QStringLiteral("Встроенный микрофон")}},
        {"a compact settings menu says its choice as the value",
         [](QWidget &page) { return new SettingsMenuButton(QStringLiteral("Нет"), false, &noMenu, &page); },
         {QAccessible::ComboBox, QString(), QStringLiteral("Нет")}},
        {"a pill button is a button named by its title",
         [](QWidget &page) { return new PillButton(QStringLiteral("Войти"), std::nullopt, false, 28, &page); },
         {QAccessible::Button, QStringLiteral("Войти"), QString()}},
        {"an icon button is a button named by its help",
         [](QWidget &page) {
             return new IconButton(QStringLiteral("gearshape"), QStringLiteral("Настройки"), false, &page);
         },
         {QAccessible::Button, QStringLiteral("Настройки"), QString()}},
        {"a capsule menu button is a menu button named by its label",
         [](QWidget &page) {
             return new CapsuleMenuButton(new QLabel(QStringLiteral("Чистка")), &noMenu, 10, &page);
         },
         {QAccessible::ButtonMenu, QStringLiteral("Чистка"), QString()}},
        {"a key cap is text",
         [](QWidget &page) { return new Keycap(QStringLiteral("Alt+R"), &page); },
         {QAccessible::StaticText, QStringLiteral("Alt+R"), QString()}},
        {"a mode key is text",
         [](QWidget &page) { return new ModeKey(QStringLiteral("5"), &page); },
         {QAccessible::StaticText, QStringLiteral("5"), QString()}},
    };
    // A new page for each case, so no control hears another's name.
    for (const Case &c : cases) {
        QWidget page;
        QWidget *control = c.make(page);
        const Spoken heard = spoken(control);
        EXPECT_EQ(heard.role, c.expected.role) << c.what;
        EXPECT_EQ(heard.name, c.expected.name) << c.what;
        EXPECT_EQ(heard.value, c.expected.value) << c.what;
    }
}

TEST(Accessibility, ASettingsMenuSaysANewChoiceAsItsValueAndKeepsItsName)
{
    QWidget page;
    // The menu is given to the row before its title changes, so the check is that a new choice
    // moves only the value.
    auto *menu = new SettingsMenuButton(QStringLiteral("Нет"), false, &noMenu);
    new SettingsRow(QStringLiteral("Кнопка мыши"), menu, &page);
    menu->setTitle(QStringLiteral("Средняя"));
    const Spoken heard = spoken(menu);
    EXPECT_EQ(heard.name, QStringLiteral("Кнопка мыши"));
    EXPECT_EQ(heard.value, QStringLiteral("Средняя"));
}

TEST(Accessibility, TheInstructionFieldIsAnnouncedOnceAsEditableText)
{
    // Finding the name once in the whole subtree while the editor carries it means no label or
    // wrapper repeats it.
    InstructionField field(false);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&field);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(announced(accessible, QStringLiteral("Инструкция")), 1);
    EXPECT_EQ(spoken(field.editor()).role, QAccessible::EditableText);
    EXPECT_EQ(spoken(field.editor()).name, QStringLiteral("Инструкция"));
}

} // namespace
} // namespace quorvel::ui
