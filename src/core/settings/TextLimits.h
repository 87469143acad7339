#pragma once

#include <QString>

namespace quorvel {

// The first `count` characters as the user sees them (extended grapheme clusters): an emoji with its
// modifiers, a flag, a letter with its combining marks each count once.
QString firstGraphemeClusters(const QString &text, qsizetype count);
// How many characters the user sees in the text, counted exactly as firstGraphemeClusters cuts them.
qsizetype graphemeClusterCount(const QString &text);

// The first `count` Unicode scalars. A surrogate pair is one scalar and is never split; a character
// made of several scalars (a letter and its accent) can be.
QString firstUnicodeScalars(const QString &text, qsizetype count);

} // namespace quorvel
