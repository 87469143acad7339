/*
 * Keeps one process-wide layout pointer in a function-local static and routes every lookup through
 * it. Each lookup copies the shared_ptr first, so a layout replaced during a call stays alive
 * until that call ends. Empty texts are treated the same as absent ones.
 */
#include "core/hotkeys/KeyboardLayoutLookup.h"

#include "core/hotkeys/HotKey.h"

namespace quorvel {

namespace {

std::shared_ptr<const KeyboardLayout> &installedLayout()
{
    static std::shared_ptr<const KeyboardLayout> layout;
    return layout;
}

} // namespace

void installKeyboardLayout(std::shared_ptr<const KeyboardLayout> layout)
{
    // The previous layout is released once no lookup still holds a copy of it.
    installedLayout() = std::move(layout);
}

std::shared_ptr<const KeyboardLayout> installedKeyboardLayout()
{
    return installedLayout();
}

std::optional<QString> layoutText(quint32 keyCode, quint32 modifiers)
{
    // Codes beyond 16 bits name no key of any layout.
    if (keyCode > 0xFFFF)
        return std::nullopt;
    const auto layout = installedKeyboardLayout();
    if (!layout)
        return std::nullopt;
    std::optional<QString> text = layout->layoutText(keyCode, modifiers);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<quint16> keyCodeForCharacter(QStringView character)
{
    const auto layout = installedKeyboardLayout();
    if (!layout)
        return std::nullopt;
    // Scans codes 0 to 127 with the Command mask, and the first match wins. Only the layout's text
    // is lower-cased, so an upper-case character argument never matches.
    for (quint16 code = 0; code < 128; ++code) {
        const std::optional<QString> text = layout->layoutText(code, HotKey::commandMask);
        if (text && !text->isEmpty() && text->toLower() == character)
            return code;
    }
    return std::nullopt;
}

} // namespace quorvel
