#pragma once

#include "core/theme/Theme.h"

#include <QString>

namespace quorvel::ui {

// How a history row looks, each attribute by its own rule, from the row's four states.
struct HistoryRowLook {
    // A dictation is busy: the row cannot be opened and is dimmed.
    bool locked = false;
    // The record is the one shown in the main column.
    bool selected = false;
    // Its shown text was just copied.
    bool copied = false;
    // The pointer is over it (never set while locked).
    bool hover = false;

    // "Скопировано" while copied, else the meta line.
    QString headerText(const QString &meta) const;
    ThemeColor headerColor() const;
    ThemeColor textColor() const;
    ThemeColor background() const;
    bool showsTrash() const { return hover; }
    double opacity() const { return locked ? 0.55 : 1.0; }
    QString toolTip() const;
};

} // namespace quorvel::ui
