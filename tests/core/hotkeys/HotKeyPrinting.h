#pragma once

#include "core/hotkeys/HotKey.h"

#include <ostream>

namespace quorvel {

// Lets failing expectations show a key as "15/0x800" instead of its bytes.
inline void PrintTo(const HotKey &key, std::ostream *out)
{
    *out << key.keyCode << "/0x" << std::hex << key.modifiers << std::dec;
}

} // namespace quorvel
