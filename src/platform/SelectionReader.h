#pragma once

#include "platform/Pasteboard.h"

#include <QCoro/QCoroTask>

namespace quorvel {

// Reads the clipboard while another program owns it. Owners answer in their own time and may offer
// a great deal; a reader waits without blocking its thread and within its limits.
class SelectionReader {
public:
    virtual ~SelectionReader() = default;

    // Every format the owner offers, with its bytes, as one item (none when the clipboard is empty).
    // Formats that did not arrive within the reader's limits are left out.
    virtual QCoro::Task<QList<PasteboardItem>> readClipboard() = 0;
};

} // namespace quorvel
