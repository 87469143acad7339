#include "TargetApp.h"
#include "TestDesktop.h"

#include "engine/insertion/ClipboardPasteboard.h"
#include "platform/x11/X11SelectionReader.h"
#include "support/EventLoop.h"

#include "../../apps/paste_target/SampleClipboard.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ClipboardPasteboardTest, CountsOurWritesAtOnceAndOtherProgramsWhenTheyCopy)
{
    ClipboardPasteboard pasteboard(std::make_shared<x11::X11SelectionReader>(x11::XcbConnection::open()));
    test::TargetApp target;
    ASSERT_TRUE(target.take("ready"));
    const qint64 start = pasteboard.changeCount();

    pasteboard.setString(QStringLiteral("один"));
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    EXPECT_EQ(pasteboard.clearContents(), start + 2);
    pasteboard.writeItems({PasteboardItem{{{QStringLiteral("text/plain"), QByteArrayLiteral("два")}}}});
    EXPECT_EQ(pasteboard.changeCount(), start + 3);

    ASSERT_TRUE(target.ask("copy", "copied"));
    ASSERT_TRUE(test::runUntil([&] { return pasteboard.changeCount() > start + 3; }));
    // The application's copy is one change, and our own writes were not counted a second time.
    ASSERT_TRUE(target.ask("focus text", "focused text"));
    EXPECT_EQ(pasteboard.changeCount(), start + 4);

    std::optional<QList<PasteboardItem>> snapshot;
    QCoro::Task<QList<PasteboardItem>> reading = pasteboard.snapshot();
    reading.then([&](QList<PasteboardItem> items) { snapshot = items; });
    ASSERT_TRUE(test::runUntil([&] { return snapshot.has_value(); }));
    EXPECT_EQ(pasteboard.items(), *snapshot);
    pasteboard.writeItems(*snapshot);
    EXPECT_TRUE(pasteboard.items().value(0).formats.contains(sampleClipboard().at(1)));
}

} // namespace
} // namespace quorvel
