/*
 * Reads the clipboard the way another client of the test desktop does, through a selection reader
 * on a fresh connection, and compares it with the paste target's sample clipboard. readClipboard
 * waits on the event loop for the read to finish, and expectSampleClipboardBack builds on it.
 */
#include "ClipboardContents.h"

#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/XcbConnection.h"
#include "support/EventLoop.h"

#include "../../apps/paste_target/SampleClipboard.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace quorvel::test {

QList<std::pair<QString, QByteArray>> readClipboard()
{
    x11::X11SelectionReader reader(x11::XcbConnection::open());
    std::optional<QList<PasteboardItem>> items;
    QCoro::Task<QList<PasteboardItem>> reading = reader.readClipboard();
    reading.then([&](QList<PasteboardItem> read) { items = read; });
    // Spins the event loop until the read coroutine has delivered its items.
    runUntil([&] { return items.has_value(); });
    // Only the first item's formats are returned; no items or an unfinished read give an empty
    // list.
    return items && !items->isEmpty() ? items->first().formats : QList<std::pair<QString, QByteArray>>();
}

void expectSampleClipboardBack()
{
    const auto clipboard = readClipboard();
    // Extra formats on the clipboard are allowed; a missing one stops the check at that format.
    for (const auto &[format, bytes] : sampleClipboard()) {
        SCOPED_TRACE(format.toStdString());
        const auto found =
            std::find_if(clipboard.begin(), clipboard.end(), [&](const auto &entry) { return entry.first == format; });
        ASSERT_NE(found, clipboard.end());
        EXPECT_EQ(found->second, bytes);
    }
}

} // namespace quorvel::test
