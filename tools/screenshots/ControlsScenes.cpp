/*
 * Defines the screenshot scenes for the shared controls. Each coroutine builds a widget or a small
 * row of them and shows it on the stage. It then drives hover, click, typing or keys, waits for
 * settling where needed, and captures named images. Several scenes first hand the widget to
 * captureStates and then add captures of their own. controlsScenes lists the scenes, each with a
 * name, a flag and its coroutine.
 */
#include "Scene.h"
#include "SceneSupport.h"
#include "Stage.h"

#include "ui/controls/CapsuleMenuButton.h"
#include "ui/controls/CopyButton.h"
#include "ui/controls/ErrorBanner.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/Keycap.h"
#include "ui/controls/PillButton.h"
#include "ui/controls/SettingsMenuButton.h"
#include "ui/kit/Fonts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace quorvel::screenshots {
namespace {

using namespace std::chrono_literals;
using namespace quorvel::ui;

// The text inside a capsule menu button, in uiFont size 12 with medium weight.
QLabel *modeLabel(const QString &title)
{
    auto *label = new QLabel(title);
    label->setFont(uiFont(12, FontWeight::medium));
    return label;
}

// The three pill-button scenes differ only in their constructor arguments: the title, an optional
// symbol name, a flag that only the highlighted scene sets, and 28 or 26 as the last argument.
QCoro::Task<void> pillButton(Stage &stage)
{
    co_await captureStates(stage, new PillButton(QStringLiteral("Войти"), std::nullopt, false, 28),
                           QStringLiteral("controls-pill-button"));
}

QCoro::Task<void> pillButtonWithSymbol(Stage &stage)
{
    co_await captureStates(stage, new PillButton(QStringLiteral("Удалить"), QStringLiteral("trash"), false, 26),
                           QStringLiteral("controls-pill-button-symbol"));
}

QCoro::Task<void> pillButtonHighlighted(Stage &stage)
{
    co_await captureStates(stage,
                           new PillButton(QStringLiteral("Проверить"), QStringLiteral("wand.and.stars"), true, 26),
                           QStringLiteral("controls-pill-button-highlighted"));
}

// After the shared captures, the button is enabled and switched to its copied state. It then
// settles for 400 ms before its own capture.
QCoro::Task<void> copyButton(Stage &stage)
{
    auto *button = new CopyButton(false);
    co_await captureStates(stage, button, QStringLiteral("controls-copy-button"));
    button->setEnabled(true);
    button->setCopied(true);
    co_await stage.settle(400ms);
    co_await stage.capture(QStringLiteral("controls-copy-button-copied"));
}

QCoro::Task<void> iconButton(Stage &stage)
{
    co_await captureStates(stage, new IconButton(QStringLiteral("sidebar.left"), QStringLiteral("История"), false),
                           QStringLiteral("controls-icon-button"));
}

QCoro::Task<void> iconButtonActive(Stage &stage)
{
    co_await captureStates(stage, new IconButton(QStringLiteral("gearshape"), QStringLiteral("Настройки"), true),
                           QStringLiteral("controls-icon-button-active"));
}

// Follows the copy button's sequence: shared captures, then enabled, copied, 400 ms of settling
// and one more capture.
QCoro::Task<void> copyIcon(Stage &stage)
{
    auto *icon = new CopyIcon(QStringLiteral("Скопировать исходный текст"), false);
    co_await captureStates(stage, icon, QStringLiteral("controls-copy-icon"));
    icon->setEnabled(true);
    icon->setCopied(true);
    co_await stage.settle(400ms);
    co_await stage.capture(QStringLiteral("controls-copy-icon-copied"));
}

// The tip appears only while the pointer rests on the button, so the scene hovers first and waits
// 1400 ms before capturing.
QCoro::Task<void> toolTip(Stage &stage)
{
    auto *button = new IconButton(QStringLiteral("sidebar.left"), QStringLiteral("История (Alt+Shift+H)"), false);
    // Room beside the button for the tip.
    auto *room = new QWidget;
    room->setFixedSize(260, 60);
    QWidget *content = row({button, room});
    co_await stage.show(content);
    co_await stage.hover(button);
    co_await stage.settle(1400ms);
    co_await stage.capture(QStringLiteral("controls-tooltip"));
}

QCoro::Task<void> capsuleMenuButton(Stage &stage)
{
    co_await captureStates(stage, new CapsuleMenuButton(modeLabel(QStringLiteral("Чистка")), &modeMenu, 10),
                           QStringLiteral("controls-capsule-menu-button"));
}

// The field form of the settings menu button at a fixed 260 width; the compact scene passes false
// and keeps its natural width.
QCoro::Task<void> settingsMenuField(Stage &stage)
{
    auto *menu = new SettingsMenuButton(QStringLiteral("Встроенный микрофон"), true, &microphoneMenu);
    menu->setFixedWidth(260);
    co_await captureStates(stage, menu, QStringLiteral("controls-settings-menu-field"));
}

QCoro::Task<void> settingsMenuCompact(Stage &stage)
{
    co_await captureStates(stage, new SettingsMenuButton(QStringLiteral("Нет"), false, &microphoneMenu),
                           QStringLiteral("controls-settings-menu-compact"));
}

// After the shared captures, the field is enabled, clicked for focus and typed into with an
// address that has a Cyrillic domain. The pointer is parked before the second capture.
QCoro::Task<void> lineEdit(Stage &stage)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Электронная почта"));
    field->setFixedWidth(260);
    co_await captureStates(stage, field, QStringLiteral("controls-line-edit"));
    field->setEnabled(true);
    co_await stage.click(field);
    co_await stage.type(QStringLiteral("anna@пример.рф"));
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("controls-line-edit-typed"));
}

QCoro::Task<void> keycaps(Stage &stage)
{
    // A short chord, a single key and a long chord with a Cyrillic key name, side by side in one
    // row.
    QWidget *content = row({new Keycap(QStringLiteral("Alt+R")), new Keycap(QStringLiteral("Esc")),
                            new Keycap(QStringLiteral("Ctrl+Alt+Shift+Super+Пробел"))});
    co_await stage.show(content);
    co_await stage.capture(QStringLiteral("controls-keycap"));
}

// Two banners in a 460-wide column: one without an action, one with an action and a long message.
// The second capture hovers that action's button.
QCoro::Task<void> errorBanners(Stage &stage)
{
    auto *content = new QWidget;
    content->setFixedWidth(460);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(12);
    column->addWidget(new ErrorBanner(QStringLiteral("Нет соединения с сервером."), std::nullopt));
    auto *withAction = new ErrorBanner(
        QStringLiteral("Эта версия Quorvel больше не поддерживается. Обновите программу, чтобы продолжить "
                       "диктовать — все записи сохранятся."),
        ErrorBanner::Action{QStringLiteral("Обновить"), {}});
    column->addWidget(withAction);
    co_await stage.show(content);
    co_await stage.capture(QStringLiteral("controls-error-banner"));
    co_await stage.hover(withAction->actionButton());
    co_await stage.capture(QStringLiteral("controls-error-banner-action-hover"));
}

// The menu is found as the active popup after the click. If none opened, the scene ends after the
// first capture.
QCoro::Task<void> modeMenuOpen(Stage &stage)
{
    auto *button = new CapsuleMenuButton(modeLabel(QStringLiteral("Как есть")), &modeMenu, 10);
    // Room under the button for the menu.
    auto *room = new QWidget;
    room->setFixedSize(10, 10);
    QWidget *content = row({button, room});
    co_await stage.show(content);
    co_await stage.click(button);
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("menu-mode-open"));
    QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        co_return;
    // The pointer on the second mode, then on the submenu, which opens beside it.
    const QList<QAction *> actions = menu->actions();
    // Index 2 of the menu's action list, so the menu must hold at least three actions.
    co_await stage.hover(menu, menu->actionGeometry(actions.at(2)).center());
    co_await stage.capture(QStringLiteral("menu-mode-item-hover"));
    // Each action with a submenu is hovered, given 400 ms and captured as menu-mode-submenu-open.
    for (QAction *action : actions) {
        if (action->menu()) {
            co_await stage.hover(menu, menu->actionGeometry(action).center());
            co_await stage.settle(400ms);
            co_await stage.capture(QStringLiteral("menu-mode-submenu-open"));
        }
    }
    // The first Escape closes an open submenu and the second the menu, so no popup stays open
    // after the scene.
    co_await stage.key(QStringLiteral("Escape"));
    co_await stage.key(QStringLiteral("Escape"));
}

// Opens the microphone menu and hovers its second action if a popup appeared; the capture happens
// either way, and Escape then closes the menu.
QCoro::Task<void> microphoneMenuOpen(Stage &stage)
{
    auto *button = new SettingsMenuButton(QStringLiteral("Встроенный микрофон"), true, &microphoneMenu);
    button->setFixedWidth(260);
    // Room under the button for the menu.
    auto *room = new QWidget;
    room->setFixedSize(10, 10);
    QWidget *content = row({button, room});
    co_await stage.show(content);
    co_await stage.click(button);
    if (QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
        co_await stage.hover(menu, menu->actionGeometry(menu->actions().at(1)).center());
    co_await stage.capture(QStringLiteral("menu-settings-open"));
    co_await stage.key(QStringLiteral("Escape"));
}

} // namespace

// A scene's name need not match its capture names: "menu-mode" saves menu-mode-open,
// menu-mode-item-hover and possibly menu-mode-submenu-open.
QList<Scene> controlsScenes()
{
    return {
        {QStringLiteral("controls-pill-button"), true, &pillButton},
        {QStringLiteral("controls-pill-button-symbol"), false, &pillButtonWithSymbol},
        {QStringLiteral("controls-pill-button-highlighted"), false, &pillButtonHighlighted},
        {QStringLiteral("controls-copy-button"), false, &copyButton},
        {QStringLiteral("controls-icon-button"), true, &iconButton},
        {QStringLiteral("controls-icon-button-active"), false, &iconButtonActive},
        {QStringLiteral("controls-copy-icon"), false, &copyIcon},
        {QStringLiteral("controls-tooltip"), true, &toolTip},
        {QStringLiteral("controls-capsule-menu-button"), false, &capsuleMenuButton},
        {QStringLiteral("controls-settings-menu-field"), true, &settingsMenuField},
        {QStringLiteral("controls-settings-menu-compact"), false, &settingsMenuCompact},
        {QStringLiteral("controls-line-edit"), false, &lineEdit},
        {QStringLiteral("controls-keycap"), true, &keycaps},
        {QStringLiteral("controls-error-banner"), false, &errorBanners},
        {QStringLiteral("menu-mode"), true, &modeMenuOpen},
        {QStringLiteral("menu-settings"), false, &microphoneMenuOpen},
    };
}

} // namespace quorvel::screenshots
