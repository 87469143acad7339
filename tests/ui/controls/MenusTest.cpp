/*
 * Tests the menu-item helpers and the two menu buttons. addMenuItem takes a designated-initialiser
 * description and returns the QAction, whose shown title and shortcut text are read back through
 * menuItemTitle and menuItemShortcutText. CapsuleMenuButton and SettingsMenuButton each take a
 * factory that builds a QMenu and report the opened menu through menuOpened. The tests close each
 * opened menu themselves, and the last test checks that a press on a settings button does not
 * reach its parent window.
 */
#include "ui/controls/CapsuleMenuButton.h"
#include "ui/controls/MenuItems.h"
#include "ui/controls/SettingsMenuButton.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::ui {
namespace {

TEST(MenuItem, JoinsTheSubtitleToTheTitleStartingInLowerCase)
{
    QMenu menu;
    // The subtitle is joined after a spaced em dash with its first letter lowered, as the expected
    // string shows.
    QAction *action = addMenuItem(
        &menu, {.title = QStringLiteral("Чистка"), .subtitle = QStringLiteral("Убрать паразиты, повторы и оговорки")});
    EXPECT_EQ(menuItemTitle(action), QStringLiteral("Чистка — убрать паразиты, повторы и оговорки"));
    QAction *plain = addMenuItem(&menu, {.title = QStringLiteral("Новый режим…")});
    EXPECT_EQ(menuItemTitle(plain), QStringLiteral("Новый режим…"));
}

TEST(MenuItem, IsCheckedOnlyWhenAsked)
{
    QMenu menu;
    QAction *checked = addMenuItem(&menu, {.title = QStringLiteral("Как есть"), .checked = true});
    QAction *unchecked = addMenuItem(&menu, {.title = QStringLiteral("Чистка")});
    EXPECT_TRUE(checked->isChecked());
    EXPECT_FALSE(unchecked->isChecked());
}

TEST(MenuItem, GetsAnIconOnlyForAKnownSymbol)
{
    QMenu menu;
    QAction *known = addMenuItem(&menu, {.title = QStringLiteral("Чистка"), .symbol = QStringLiteral("eraser")});
    QAction *unknown = addMenuItem(&menu, {.title = QStringLiteral("Чистка"), .symbol = QStringLiteral("no.such")});
    QAction *none = addMenuItem(&menu, {.title = QStringLiteral("Чистка")});
    // Only the known symbol gets an icon; an unknown name and no name both leave it null rather
    // than failing.
    EXPECT_FALSE(known->icon().isNull());
    EXPECT_TRUE(unknown->icon().isNull());
    EXPECT_TRUE(none->icon().isNull());
}

TEST(MenuItem, ShowsAKeyEquivalentWithoutMakingItAShortcut)
{
    QMenu menu;
    QAction *withKey = addMenuItem(&menu, {.title = QStringLiteral("Для ИИ"),
                                           .keyEquivalent = QStringLiteral("3"),
                                           .modifiers = Qt::AltModifier | Qt::ControlModifier});
    QAction *withoutKey =
        addMenuItem(&menu, {.title = QStringLiteral("Для ИИ"), .modifiers = Qt::AltModifier | Qt::ControlModifier});
    // The key equivalent is displayed, but the action's shortcut stays empty, so the key is not
    // bound as a QAction shortcut.
    EXPECT_EQ(menuItemShortcutText(withKey), QStringLiteral("Ctrl+Alt+3"));
    EXPECT_EQ(menuItemTitle(withKey), QStringLiteral("Для ИИ"));
    EXPECT_TRUE(menuItemShortcutText(withoutKey).isEmpty());
    EXPECT_TRUE(withKey->shortcut().isEmpty());
    EXPECT_TRUE(withoutKey->shortcut().isEmpty());
    // Meta is spelled Super, the modifiers come out in Ctrl, Shift, Super order regardless of how
    // they were combined, and the letter is upper-cased.
    EXPECT_EQ(keyEquivalentText(QStringLiteral("r"), Qt::MetaModifier | Qt::ShiftModifier | Qt::ControlModifier),
              QStringLiteral("Ctrl+Shift+Super+R"));
}

TEST(MenuItem, RunsItsHandlerOncePerPickAndKeepsAmpersands)
{
    QMenu menu;
    int runs = 0;
    QAction *action = addMenuItem(&menu, {.title = QStringLiteral("Кофе & чай"), .handler = [&] { ++runs; }});
    // trigger() stands in for a pick, so one trigger must run the handler exactly once.
    action->trigger();
    EXPECT_EQ(runs, 1);
    // The ampersand is kept as written in the shown title.
    EXPECT_EQ(menuItemTitle(action), QStringLiteral("Кофе & чай"));
}

TEST(CapsuleMenuButton, BuildsANewMenuOnEveryClickUnderItsLeftEdge)
{
    // QSignalSpy keeps the menuOpened argument in a QVariant, which needs QMenu * registered
    // before value<QMenu *>() can read it.
    qRegisterMetaType<QMenu *>();
    QWidget window;
    window.move(40, 40);
    int built = 0;
    // The factory counts its runs, which is how the test shows a menu is built on each click.
    auto *button = new CapsuleMenuButton(
        new QLabel(QStringLiteral("Чистка")),
        [&] {
            ++built;
            auto *menu = new QMenu;
            addMenuItem(menu, {.title = QStringLiteral("Как есть")});
            return menu;
        },
        10, &window);
    button->move(30, 20);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(button->sizeHint().height(), 26);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Чистка"));

    QSignalSpy opened(button, &CapsuleMenuButton::menuOpened);
    // (8, 13) lies inside the button, whose hint height is 26.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 13));
    ASSERT_EQ(opened.count(), 1);
    auto *first = opened.at(0).at(0).value<QMenu *>();
    EXPECT_EQ(built, 1);
    // The menu sits 4 pixels below the button's bottom-left corner, in global coordinates.
    EXPECT_EQ(first->pos(), button->mapToGlobal(QPoint(0, button->height() + 4)));
    first->close();

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 13));
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(built, 2);
    // A different pointer shows the first menu was not reused.
    EXPECT_NE(opened.at(1).at(0).value<QMenu *>(), first);
    opened.at(1).at(0).value<QMenu *>()->close();
}

TEST(SettingsMenuButton, FieldStaysNarrowAndCompactStaysWide)
{
    // No click or key reaches these buttons, so the factory is never called and may return null.
    const auto noMenu = [] { return static_cast<QMenu *>(nullptr); };
    // A long title asks for no more than 260 but may take the whole row it is offered, so it is cut only
    // where the row is too narrow; a short one keeps the field at 260 at most.
    SettingsMenuButton field(QStringLiteral("Очень длинное название микрофона ").repeated(4), true, noMenu);
    // Even a long title keeps the hint at 260 or less, while a maximum width above 600 lets a
    // layout stretch the field.
    EXPECT_LE(field.sizeHint().width(), 260);
    EXPECT_GT(field.maximumWidth(), 600);
    EXPECT_GE(field.sizeHint().height(), 28);
    SettingsMenuButton shortField(QStringLiteral("Встроенный"), true, noMenu);
    EXPECT_EQ(shortField.maximumWidth(), 260);
    // false selects the compact form, which stays at least 120 wide and 26 tall even for a
    // three-letter title.
    SettingsMenuButton compact(QStringLiteral("Нет"), false, noMenu);
    EXPECT_GE(compact.sizeHint().width(), 120);
    EXPECT_GE(compact.sizeHint().height(), 26);
}

TEST(SettingsMenuButton, OpensAFreshMenuFromTheKeyboard)
{
    qRegisterMetaType<QMenu *>();
    int built = 0;
    SettingsMenuButton button(QStringLiteral("Встроенный"), true, [&] {
        ++built;
        return new QMenu;
    });
    QSignalSpy opened(&button, &SettingsMenuButton::menuOpened);
    // Space and Return each open a menu, and each builds its own, so two keys give two factory
    // calls.
    QTest::keyClick(&button, Qt::Key_Space);
    QTest::keyClick(&button, Qt::Key_Return);
    EXPECT_EQ(built, 2);
    ASSERT_EQ(opened.count(), 2);
    // Closes every opened popup so none outlives the test.
    for (const auto &arguments : opened)
        arguments.at(0).value<QMenu *>()->close();
}

// A window that counts the mouse presses reaching it, as the panel's background would take them.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    // Counts first, then passes the event to the base handler.
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};

TEST(SettingsMenuButton, KeepsItsPressFromTheWindowBehindIt)
{
    // Runs once for the field form and once for the compact form, each with a new window.
    for (const bool isField : {true, false}) {
        PressCounter window;
        auto *button = new SettingsMenuButton(
            QStringLiteral("Нет"), isField, [] { return new QMenu; }, &window);
        button->resize(button->sizeHint());
        // The press lands at the button's centre. The window's count staying 0 shows the press did
        // not propagate to the parent.
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        // Released away from the button: no menu opens.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, -20));
        EXPECT_EQ(window.presses, 0) << "field " << isField;
    }
}

} // namespace
} // namespace quorvel::ui
