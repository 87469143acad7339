#include "ui/controls/MenuItems.h"

#include "core/hotkeys/HotKey.h"
#include "platform/x11/X11KeyCodes.h"
#include "ui/kit/MenuTexts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace quorvel::ui {

namespace {

constexpr double symbolSize = 13;

constexpr Qt::KeyboardModifiers keyModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Shift:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

// The key equivalents a menu shows, as keys that pick their items while the menu is open (a menu
// grabs the keyboard, so these keys reach nothing else then). A digit is matched by its place on the
// keyboard, as the global mode keys are: Shift+1 types "!" but is still the key 1.
class KeyEquivalents : public QObject {
public:
    explicit KeyEquivalents(QMenu *menu) : QObject(menu), m_menu(menu) { menu->installEventFilter(this); }

    void add(QAction *action, const QString &key, Qt::KeyboardModifiers modifiers)
    {
        m_entries.push_back({action, key, modifiers & keyModifiers});
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_menu || event->type() != QEvent::KeyPress)
            return false;
        const auto *press = static_cast<const QKeyEvent *>(event);
        // The modifiers alone are the start of an equivalent, not a key of the menu's own (one would
        // close the menu under some styles).
        if (isModifierKey(press->key()))
            return std::any_of(m_entries.begin(), m_entries.end(),
                               [](const Entry &entry) { return entry.modifiers != Qt::NoModifier; });
        for (const Entry &entry : m_entries) {
            if (!entry.action || !entry.action->isEnabled() || !entry.action->isVisible() || !matches(entry, *press))
                continue;
            const QPointer<QAction> action = entry.action;
            // As a pick with the pointer: the menu goes, then the item runs.
            m_menu->close();
            if (action)
                action->trigger();
            return true;
        }
        return false;
    }

private:
    struct Entry {
        QPointer<QAction> action;
        QString key;
        Qt::KeyboardModifiers modifiers;
    };

    static bool matches(const Entry &entry, const QKeyEvent &press)
    {
        if ((press.modifiers() & keyModifiers) != entry.modifiers)
            return false;
        bool isDigit = false;
        const int digit = entry.key.toInt(&isDigit);
        if (isDigit && entry.key.size() == 1 && digit >= 1 && digit <= 9) {
            // By place where the key event tells it (a real keyboard), else by the key it names.
            if (const std::optional<quint32> keyCode = x11::keyCodeForXKeyCode(press.nativeScanCode()))
                return *keyCode == HotKey::digitKeyCodes[size_t(digit - 1)];
            return press.key() == Qt::Key_0 + digit;
        }
        const QKeySequence sequence(entry.key);
        return !sequence.isEmpty() && press.key() == sequence[0].key();
    }

    QMenu *m_menu;
    std::vector<Entry> m_entries;
};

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
    if (item.keyEquivalent && !item.keyEquivalent->isEmpty()) {
        KeyEquivalents *keys = nullptr;
        for (QObject *child : menu->children())
            if ((keys = dynamic_cast<KeyEquivalents *>(child)))
                break;
        if (!keys)
            keys = new KeyEquivalents(menu);
        keys->add(action, *item.keyEquivalent, item.modifiers);
    }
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
