#pragma once

#include <QtGlobal>

namespace quorvel {

// How a quick dictation's text reached its target.
enum class InsertOutcome {
    inserted,            // written to the clipboard and the paste keystroke posted
    copiedNoPermission,  // only copied: synthetic input is not available
    copiedSecureField,   // only copied: the focused field is a password field
    copiedAppChanged,    // only copied: another application is in front
    copiedModifiersHeld, // only copied: modifier keys were still held when the wait ran out
    copiedAfterFailure,  // only copied: the paste itself failed (the clipboard or the keystroke)
};

inline size_t qHash(InsertOutcome outcome, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(outcome), seed);
}

} // namespace quorvel
