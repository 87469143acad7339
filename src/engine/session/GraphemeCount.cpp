#include "engine/session/GraphemeCount.h"

#include "core/settings/TextLimits.h"

namespace quorvel {

qsizetype graphemeClusterCount(const QString &text)
{
    // The smallest count whose prefix is the whole text. Searching over the shared cutter keeps one
    // definition of a character for cutting and counting.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (firstGraphemeClusters(text, middle).size() == text.size())
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

} // namespace quorvel
