#pragma once

#include <QString>

namespace quorvel {

// How many characters the user sees in the text (grapheme clusters), counted exactly as
// firstGraphemeClusters cuts them.
qsizetype graphemeClusterCount(const QString &text);

} // namespace quorvel
