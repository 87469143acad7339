/*
 * Builds a mode key's label from the digit key code at `position` and the quick key's modifiers,
 * or an empty string outside the code table.
 */
#include "ui/settings/ModeKeyLabel.h"

namespace quorvel::ui {

QString modeKeyLabel(qsizetype position, const HotKey &quickHotKey)
{
    if (position < 0 || position >= qsizetype(HotKey::digitKeyCodes.size()))
        return {};
    return HotKey{HotKey::digitKeyCodes[size_t(position)], quickHotKey.modifiers}.displayString();
}

} // namespace quorvel::ui
