#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace quorvel::ui {

// One item of a menu built in code, running its handler when picked.
struct MenuItem {
    QString title;
    std::optional<QString> subtitle;
    // A symbol name of the kit; an unknown name leaves the item without an icon.
    std::optional<QString> symbol;
    bool checked = false;
    // A key that picks the item, e.g. "1", shown in the menu's shortcut column with `modifiers`.
    std::optional<QString> keyEquivalent;
    Qt::KeyboardModifiers modifiers;
    std::function<void()> handler;
};

// Adds the item to the menu and returns its action (owned by the menu). Qt menus have no second line,
// so a subtitle joins the title in one line: "Чистка — убрать паразиты, повторы и оговорки". The key
// equivalent is shown after a tab in the text, where Qt draws the shortcut column, and picks the item
// while the menu is open (exactly those modifiers; a digit by its place on the keyboard). It never
// becomes a shortcut of the application, since those keys belong to the global mode keys.
QAction *addMenuItem(QMenu *menu, MenuItem item);

// The key equivalent as the shortcut column shows it, the way hot keys are shown everywhere: the
// modifiers present as Ctrl, Alt, Shift, Super, then the key in upper case, joined by "+" ("Alt+3").
QString keyEquivalentText(const QString &key, Qt::KeyboardModifiers modifiers);

// Builds a fresh menu and pops it up at `globalPosition` without waiting for it (no nested event
// loop); the menu deletes itself when it closes. Returns the menu, or none when `build` is empty or
// gives none.
QMenu *popUpFreshMenu(const std::function<QMenu *()> &build, QPoint globalPosition, int minimumWidth = 0);

// The text an item shows in the title column (the action's text without its shortcut column).
QString menuItemTitle(const QAction *action);
// What the item shows in its shortcut column; empty without a key equivalent.
QString menuItemShortcutText(const QAction *action);

} // namespace quorvel::ui
