/*
 * Builds the Qt menus for picking and applying dictation modes. makeModeMenu and makeProcessMenu
 * each start from newMenu, add a header section and one item per built-in mode, then share
 * addCustomModeItems for the "Свои" section and addNewModeItem for the closing "Новый режим…"
 * item. Every handler holds the controller and the panel state through QPointer, so a pick made
 * after either is destroyed does nothing. The digit keys shown beside modes come from
 * modeKeyEquivalents, which turns the quick hot key's modifier mask into Qt flags.
 */
#include "ui/menus/ModeMenus.h"

#include "core/settings/AppSettings.h"
#include "engine/session/DictationController.h"
#include "ui/controls/MenuItems.h"
#include "ui/controls/PanelState.h"

#include <QMenu>
#include <QPointer>

namespace quorvel::ui {

namespace {

// A menu whose every item stays enabled and whose section headers are never folded away: Qt hides a
// leading separator (a section header under a style without sections) unless told not to.
QMenu *newMenu()
{
    auto *menu = new QMenu;
    menu->setSeparatorsCollapsible(false);
    return menu;
}

// Each of the four mask bits is tested on its own, so a mask with the command and shift bits gives
// Meta|Shift; a zero mask gives no modifiers, and any other bits are dropped.
Qt::KeyboardModifiers modifierFlags(quint32 carbonMask)
{
    Qt::KeyboardModifiers flags;
    if (carbonMask & HotKey::commandMask)
        flags |= Qt::MetaModifier;
    if (carbonMask & HotKey::optionMask)
        flags |= Qt::AltModifier;
    if (carbonMask & HotKey::controlMask)
        flags |= Qt::ControlModifier;
    if (carbonMask & HotKey::shiftMask)
        flags |= Qt::ShiftModifier;
    return flags;
}

} // namespace

std::array<ModeKeyEquivalent, 9> modeKeyEquivalents(const AppSettings &settings)
{
    const Qt::KeyboardModifiers flags = modifierFlags(settings.quickHotKey().modifiers);
    std::array<ModeKeyEquivalent, 9> keys;
    // Index i holds the digit i + 1, so keys[0] is "1" and keys[8] is "9", all with the same
    // flags.
    for (int i = 0; i < 9; ++i)
        keys[i] = {QString::number(i + 1), flags};
    return keys;
}

QString modeMenuHeader(const QString &applicationName)
{
    // An empty name still gives the full frame, "Режим для «»".
    return QStringLiteral("Режим для «") + applicationName + QStringLiteral("»");
}

QString modeSymbol(ProcessingMode mode)
{
    switch (mode.value()) {
    case ProcessingMode::asIs:
        return QStringLiteral("text.alignleft");
    case ProcessingMode::cleanup:
        return QStringLiteral("eraser");
    case ProcessingMode::prompt:
        return QStringLiteral("sparkles");
    case ProcessingMode::postirony:
        return QStringLiteral("theatermasks");
    }
    // A value outside the four listed cases gets an empty symbol name.
    return {};
}

QMenu *makeModeMenu(DictationController &dictation, PanelState &state)
{
    QMenu *menu = newMenu();
    // The choice stored for the context application's bundle ID; each item compares against it to
    // set its check mark.
    const ModeChoice current = dictation.settings().modeForApp(dictation.contextBundleID());
    const std::optional<QString> &appName = dictation.contextAppName();
    // Without a context application name the header falls back to plain "Режим".
    menu->addSection(appName ? modeMenuHeader(*appName) : QStringLiteral("Режим"));

    const auto keys = modeKeyEquivalents(dictation.settings());
    // The menu can outlive the controller, so the handler tests the pointer and drops a late pick.
    QPointer<DictationController> target(&dictation);
    const auto choose = [target](const ModeChoice &choice) {
        if (target)
            target->chooseModeForApp(choice);
    };
    // position walks the keys in allCases order: the first built-in mode gets "1", the second "2",
    // and so on.
    int position = 0;
    for (const ProcessingMode::Value value : ProcessingMode::allCases()) {
        const ProcessingMode mode(value);
        const ModeChoice choice = ModeChoice::builtIn(mode);
        addMenuItem(menu, {.title = mode.title(),
                           .subtitle = mode.summary(),
                           .symbol = modeSymbol(mode),
                           .checked = current == choice,
                           .keyEquivalent = keys[position].key,
                           .modifiers = keys[position].modifiers,
                           .handler = [choose, choice] { choose(choice); }});
        ++position;
    }
    // The keys from index 4 on ("5" to "9") go to the custom modes, so the first custom mode shows
    // "5"; custom modes beyond the keys passed show no key.
    addCustomModeItems(menu, dictation, QList<ModeKeyEquivalent>(keys.begin() + 4, keys.end()), current, choose);
    addNewModeItem(menu, dictation, state);
    return menu;
}

QMenu *makeProcessMenu(DictationController &dictation, PanelState &state)
{
    QMenu *menu = newMenu();
    menu->addSection(QStringLiteral("Обработать в режиме"));
    QPointer<DictationController> target(&dictation);
    const auto process = [target](const ModeChoice &choice) {
        if (target)
            target->processCurrent(choice);
    };
    // "Как есть" is left out here because processing the record as is would not rewrite it.
    for (const ProcessingMode::Value value :
         {ProcessingMode::cleanup, ProcessingMode::prompt, ProcessingMode::postirony}) {
        const ProcessingMode mode(value);
        addMenuItem(menu, {.title = mode.title(),
                           .subtitle = mode.summary(),
                           .symbol = modeSymbol(mode),
                           .handler = [process, mode] { process(ModeChoice::builtIn(mode)); }});
    }
    // An empty key list and no current choice: the custom items get neither keys nor check marks.
    addCustomModeItems(menu, dictation, {}, std::nullopt, process);
    addNewModeItem(menu, dictation, state);
    return menu;
}

void addCustomModeItems(QMenu *menu, DictationController &dictation, const QList<ModeKeyEquivalent> &keys,
                        const std::optional<ModeChoice> &current, std::function<void(const ModeChoice &)> action)
{
    // The custom modes are read from the settings on every build, so a menu always shows the
    // current list.
    const QList<CustomMode> modes = dictation.settings().customModes();
    if (modes.isEmpty())
        return;
    menu->addSection(QStringLiteral("Свои"));
    for (qsizetype i = 0; i < modes.size(); ++i) {
        const ModeChoice choice = ModeChoice::custom(modes[i].id);
        // With no current choice nothing is checked; otherwise only the mode whose choice equals
        // it is.
        MenuItem item{.title = modes[i].displayName(),
                      .symbol = QStringLiteral("wand.and.stars"),
                      .checked = current && *current == choice,
                      .handler = [action, choice] {
                          // An empty action leaves the item in place but makes picking it a no-op.
                          if (action)
                              action(choice);
                      }};
        // When there are more modes than keys, the later modes simply go without a key.
        if (i < keys.size()) {
            item.keyEquivalent = keys[i].key;
            item.modifiers = keys[i].modifiers;
        }
        addMenuItem(menu, std::move(item));
    }
}

void addNewModeItem(QMenu *menu, DictationController &dictation, PanelState &state)
{
    menu->addSeparator();
    QPointer<DictationController> target(&dictation);
    QPointer<PanelState> panel(&state);
    addMenuItem(menu,
                {.title = QStringLiteral("Новый режим…"), .symbol = QStringLiteral("plus"), .handler = [target, panel] {
                     // Both the controller and the panel state must still exist; the new mode is
                     // opened on the controller's settings.
                     if (target && panel)
                         panel->openNewMode(target->settings());
                 }});
}

} // namespace quorvel::ui
