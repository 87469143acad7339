#pragma once

#include "platform/KeyboardLayout.h"

#include <map>
#include <utility>

namespace quorvel::test {

// A layout given as a table: (key code, Carbon modifiers) -> text, and native scan code -> key code.
class FakeKeyboardLayout final : public KeyboardLayout {
public:
    std::map<std::pair<quint32, quint32>, QString> texts;
    std::map<quint32, quint32> scanCodes;

    std::optional<QString> layoutText(quint32 keyCode, quint32 modifiers) const override
    {
        const auto found = texts.find({keyCode, modifiers});
        if (found == texts.end())
            return std::nullopt;
        return found->second;
    }

    std::optional<quint32> keyCodeForNativeScanCode(quint32 nativeScanCode) const override
    {
        const auto found = scanCodes.find(nativeScanCode);
        if (found == scanCodes.end())
            return std::nullopt;
        return found->second;
    }
};

} // namespace quorvel::test
