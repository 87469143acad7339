#include "ui/controls/MenuItems.h"

#include "core/hotkeys/HotKey.h"
#include "ui/kit/MenuTexts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"

#include <QAction>
#include <QMenu>

namespace quorvel::ui {

namespace {

constexpr double symbolSize = 13;

} // namespace

QString keyEquivalentText(const QString &key, Qt::KeyboardModifiers modifiers)
{
    QStringList parts = HotKey::modifierNames(HotKey::modifiersFromFlags(modifiers));
    parts << key.toUpper();
    return parts.join(u'+');
}

QAction *addMenuItem(QMenu *menu, MenuItem item)
{
    QString text = item.subtitle ? titleWithSubtitle(item.title, *item.subtitle) : item.title;
    // An ampersand in a title is text, not a mnemonic.
    text.replace(u'&', QStringLiteral("&&"));
    if (item.keyEquivalent && !item.keyEquivalent->isEmpty())
        text += u'\t' + keyEquivalentText(*item.keyEquivalent, item.modifiers);
    auto *action = new QAction(text, menu);
    if (item.symbol) {
        const QIcon icon = symbols::icon(*item.symbol, symbolSize, FontWeight::medium, toQColor(Theme::text));
        if (!icon.isNull())
            action->setIcon(icon);
    }
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    QObject::connect(action, &QAction::triggered, action, [handler = std::move(item.handler)] {
        if (handler)
            handler();
    });
    menu->addAction(action);
    return action;
}

QMenu *popUpFreshMenu(const std::function<QMenu *()> &build, QPoint globalPosition, int minimumWidth)
{
    QMenu *menu = build ? build() : nullptr;
    if (!menu)
        return nullptr;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (minimumWidth > 0)
        menu->setMinimumWidth(minimumWidth);
    menu->popup(globalPosition);
    return menu;
}

QString menuItemTitle(const QAction *action)
{
    return action->text().section(u'\t', 0, 0).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QString menuItemShortcutText(const QAction *action)
{
    return action->text().section(u'\t', 1);
}

} // namespace quorvel::ui
