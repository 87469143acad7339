/*
 * Shared pieces for the screenshot scenes: a coroutine that drives one control through its visual
 * states with real input, saving a picture after each, and factories for a row, a caption and two
 * menus. Each picture shows what the inputs before it left, so the order of the awaits in
 * captureStates matters. The factories return objects without a parent, for the caller to place or
 * own.
 */
#include "SceneSupport.h"

#include "core/theme/Theme.h"
#include "ui/controls/MenuItems.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace quorvel::screenshots {

QCoro::Task<void> captureStates(Stage &stage, QWidget *control, QString base)
{
    // The keyboard starts on a 1-px anchor before the control, so that Tab reaches the control as a
    // user's Tab would.
    auto *content = new QWidget;
    auto *line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    auto *anchor = new QWidget;
    anchor->setFixedSize(1, 1);
    anchor->setFocusPolicy(Qt::StrongFocus);
    line->addWidget(anchor);
    line->addWidget(control);
    QWidget *window = co_await stage.show(content);
    // Focus goes to the anchor only once the window is shown, so the normal, hover and pressed
    // pictures start with the control unfocused.
    anchor->setFocus(Qt::OtherFocusReason);
    co_await stage.parkPointer();
    co_await stage.capture(base + QStringLiteral("-normal"));
    co_await stage.hover(control);
    co_await stage.capture(base + QStringLiteral("-hover"));
    co_await stage.press();
    co_await stage.capture(base + QStringLiteral("-pressed"));
    // The pointer leaves before the button is released, so the press ends off the control and
    // never becomes a click.
    co_await stage.parkPointer();
    co_await stage.release();
    // Escape, a fresh window activation and the anchor's focus undo whatever the press moved, so
    // the single Tab below lands on the control, the next widget in the layout.
    co_await stage.key(QStringLiteral("Escape"));
    window->activateWindow();
    anchor->setFocus(Qt::OtherFocusReason);
    co_await stage.settle();
    co_await stage.key(QStringLiteral("Tab"));
    co_await stage.capture(base + QStringLiteral("-focused"));
    // Disabled last: a disabled control receives no further input, so no earlier state could be
    // pictured after this step.
    control->setEnabled(false);
    co_await stage.hover(control);
    co_await stage.capture(base + QStringLiteral("-disabled"));
}

QWidget *row(std::initializer_list<QWidget *> widgets, int spacing)
{
    auto *content = new QWidget;
    auto *line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    for (QWidget *widget : widgets)
        line->addWidget(widget, 0, Qt::AlignVCenter);
    line->addStretch();
    return content;
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(ui::uiFont(11));
    // Only the WindowText role of a copy of the label's palette changes; the other roles stay as
    // they were.
    QPalette secondary = label->palette();
    secondary.setColor(QPalette::WindowText, ui::toQColor(Theme::secondary));
    label->setPalette(secondary);
    return label;
}

QMenu *modeMenu()
{
    auto *menu = new QMenu;
    // A null subtitle or key becomes an empty optional; every item gets Alt as its modifier.
    const auto add = [menu](const char16_t *title, const char16_t *subtitle, const char *symbol, bool checked,
                            const char *key) {
        ui::addMenuItem(menu, {.title = QString::fromUtf16(title),
                               .subtitle = subtitle ? std::optional(QString::fromUtf16(subtitle)) : std::nullopt,
                               .symbol = QString::fromLatin1(symbol),
                               .checked = checked,
                               .keyEquivalent = key ? std::optional(QString::fromLatin1(key)) : std::nullopt,
                               .modifiers = Qt::AltModifier});
    };
    menu->addSection(QStringLiteral("Режим для этой программы"));
    add(u"Как есть", u"Без обработки", "text.alignleft", true, "1");
    add(u"Чистка", u"Убрать паразиты, повторы и оговорки", "eraser", false, "2");
    add(u"Для ИИ", u"Ясное сообщение нейросети", "sparkles", false, "3");
    add(u"Постирония", u"Тот же смысл, постироничная подача", "theatermasks", false, "4");
    menu->addSeparator();
    add(u"Письмо коллеге", nullptr, "wand.and.stars", false, "5");
    // Added directly rather than through add, because this item's action is needed to disable it.
    QAction *unusable = ui::addMenuItem(menu, {.title = QStringLiteral("Без названия"),
                                               .symbol = QStringLiteral("wand.and.stars"),
                                               .keyEquivalent = QStringLiteral("6"),
                                               .modifiers = Qt::AltModifier});
    unusable->setEnabled(false);
    menu->addSeparator();
    QMenu *more = menu->addMenu(QStringLiteral("Обработать снова"));
    ui::addMenuItem(more, {.title = QStringLiteral("Чистка"), .symbol = QStringLiteral("eraser")});
    ui::addMenuItem(more, {.title = QStringLiteral("Для ИИ"), .symbol = QStringLiteral("sparkles")});
    ui::addMenuItem(menu, {.title = QStringLiteral("Новый режим…"), .symbol = QStringLiteral("plus")});
    return menu;
}

QMenu *microphoneMenu()
{
    auto *menu = new QMenu;
    auto *group = new QActionGroup(menu);
    for (const QString &name : {QStringLiteral("Встроенный микрофон"), QStringLiteral("USB-микрофон студии"),
                                QStringLiteral("Гарнитура Bluetooth")}) {
        QAction *action = menu->addAction(name);
        action->setCheckable(true);
        // Of the three names only the first starts with this letter, so exactly one device is
        // checked; the action group, exclusive by default, keeps it that way.
        action->setChecked(name.startsWith(u'В'));
        action->setActionGroup(group);
    }
    menu->addSeparator();
    QAction *none = menu->addAction(QStringLiteral("Нет других устройств"));
    none->setEnabled(false);
    return menu;
}

} // namespace quorvel::screenshots
