#include "app/root/EditMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

QStringList texts(const QMenu &menu)
{
    QStringList shown;
    for (const QAction *action : menu.actions())
        shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return shown;
}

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
    EXPECT_EQ(EditMenu::makeFor(nullptr), nullptr);
}

TEST(EditMenu, EnablesWhatTheFieldAllowsAndActsOnIt)
{
    QApplication::clipboard()->setText(QStringLiteral("из буфера"));
    QLineEdit field;
    field.setText(QStringLiteral("текст"));
    field.selectAll();
    {
        std::unique_ptr<QMenu> menu(EditMenu::makeFor(&field));
        EXPECT_EQ(enabled(*menu), (QStringList{QStringLiteral("Вырезать"), QStringLiteral("Скопировать"),
                                               QStringLiteral("Вставить"), QStringLiteral("Выбрать всё")}));
        menu->actions().at(5)->trigger(); // paste over the selection
        EXPECT_EQ(field.text(), QStringLiteral("из буфера"));
    }
    {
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
    for (QWidget *target : {static_cast<QWidget *>(&line), static_cast<QWidget *>(plain.viewport())}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
        QApplication::sendEvent(target, &event);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Отменить\tCtrl+Z"));
        menu->close();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace quorvel
