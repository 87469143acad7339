#pragma once

#include "core/modes/ModeChoice.h"
#include "core/modes/ProcessingMode.h"

#include <QList>
#include <QString>
#include <Qt>

#include <array>
#include <functional>
#include <optional>

class QMenu;

namespace quorvel {
class AppSettings;
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class PanelState;

// A digit key of a mode as a menu shows it beside the mode: "1" to "9" with the quick key's modifiers.
struct ModeKeyEquivalent {
    QString key;
    Qt::KeyboardModifiers modifiers;

    friend bool operator==(const ModeKeyEquivalent &, const ModeKeyEquivalent &) = default;
};

// The nine mode keys "1" to "9", all with the modifiers of the settings' quick key: the same combinations
// the dictation registers while a quick dictation records. Command is Super (Meta), as everywhere.
std::array<ModeKeyEquivalent, 9> modeKeyEquivalents(const AppSettings &settings);

// "Режим для «<name>»".
QString modeMenuHeader(const QString &applicationName);

// The symbol the menus draw beside a built-in mode.
QString modeSymbol(ProcessingMode mode);

// The dictation-mode menu of the header's mode button: the mode remembered for the context application
// (checked), the built-in modes with the keys 1 to 4, the custom modes with 5 to 9, and "Новый режим…".
// Built anew on every click; the caller owns the menu.
QMenu *makeModeMenu(DictationController &dictation, PanelState &state);

// The process menu, "Обработать в режиме": rewrites the shown record in a mode other than "Как есть";
// no check marks, no keys. Built anew on every click; the caller owns the menu.
QMenu *makeProcessMenu(DictationController &dictation, PanelState &state);

// Appends the section "Свои" with the custom modes (nothing without any). The i-th mode shows keys[i]
// when there is one; the one equal to `current` is checked; picking one calls `action` with its choice.
void addCustomModeItems(QMenu *menu, DictationController &dictation, const QList<ModeKeyEquivalent> &keys,
                        const std::optional<ModeChoice> &current, std::function<void(const ModeChoice &)> action);

// Appends a separator and "Новый режим…", which opens the settings on a new custom mode.
void addNewModeItem(QMenu *menu, DictationController &dictation, PanelState &state);

} // namespace quorvel::ui
