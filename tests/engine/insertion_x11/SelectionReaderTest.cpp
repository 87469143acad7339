#include "TargetApp.h"
#include "TestDesktop.h"

#include "platform/x11/X11SelectionReader.h"
#include "support/EventLoop.h"

#include "../../apps/paste_target/SampleClipboard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

std::optional<QList<PasteboardItem>> readWith(x11::SelectionLimits limits)
{
    x11::X11SelectionReader reader(x11::XcbConnection::open(), limits);
    std::optional<QList<PasteboardItem>> items;
    QCoro::Task<QList<PasteboardItem>> reading = reader.readClipboard();
    reading.then([&](QList<PasteboardItem> read) { items = read; });
    test::runUntil([&] { return items.has_value(); }, 30s);
    return items;
}

QByteArray formatOf(const QList<PasteboardItem> &items, const QString &name)
{
    for (const auto &[format, bytes] : items.value(0).formats)
        if (format == name)
            return bytes;
    return {};
}

bool offers(const QList<PasteboardItem> &items, const QString &name)
{
    for (const auto &[format, bytes] : items.value(0).formats)
        if (format == name)
            return true;
    return false;
}

TEST(SelectionReaderTest, ReadsEveryFormatOfAnotherProgram)
{
    test::TargetApp target;
    ASSERT_TRUE(target.take("ready"));
    ASSERT_TRUE(target.ask("copy", "copied"));
    const auto items = readWith({});
    ASSERT_TRUE(items);
    for (const auto &[format, bytes] : sampleClipboard())
        EXPECT_EQ(formatOf(*items, format), bytes) << format.toStdString();
    EXPECT_FALSE(offers(*items, QStringLiteral("TARGETS")));
}

TEST(SelectionReaderTest, ReadsAskedForTogetherTakeTurns)
{
    test::TargetApp target;
    ASSERT_TRUE(target.take("ready"));
    ASSERT_TRUE(target.ask("copy", "copied"));
    x11::X11SelectionReader reader(x11::XcbConnection::open());
    std::optional<QList<PasteboardItem>> first;
    std::optional<QList<PasteboardItem>> second;
    QCoro::Task<QList<PasteboardItem>> one = reader.readClipboard();
    QCoro::Task<QList<PasteboardItem>> two = reader.readClipboard();
    one.then([&](QList<PasteboardItem> items) { first = items; });
    two.then([&](QList<PasteboardItem> items) { second = items; });
    ASSERT_TRUE(test::runUntil([&] { return first && second; }));
    EXPECT_EQ(formatOf(*first, QStringLiteral("text/html")), sampleClipboard().at(1).second);
    EXPECT_EQ(*first, *second);
}

TEST(SelectionReaderTest, ReadsLargeDataInPieces)
{
    test::TargetApp target;
    ASSERT_TRUE(target.take("ready"));
    ASSERT_TRUE(target.ask("copy-large 3000000", "copied"));
    const auto items = readWith({});
    ASSERT_TRUE(items);
    EXPECT_TRUE(formatOf(*items, QStringLiteral("application/x-large")) == largeData(3000000));
}

TEST(SelectionReaderTest, LeavesOutWhatIsOverTheByteLimit)
{
    test::TargetApp target;
    ASSERT_TRUE(target.take("ready"));
    ASSERT_TRUE(target.ask("copy-large 3000000", "copied"));
    const auto items = readWith({.bytes = 1024 * 1024});
    ASSERT_TRUE(items);
    EXPECT_EQ(formatOf(*items, QStringLiteral("text/plain")), QByteArrayLiteral("small"));
    EXPECT_FALSE(offers(*items, QStringLiteral("application/x-large")));
}

// A client that takes the clipboard and never answers a request for it.
class SilentOwner {
public:
    SilentOwner() : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        xcb_set_selection_owner(m_connection, window, atom->atom, XCB_CURRENT_TIME);
        free(atom);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~SilentOwner() { xcb_disconnect(m_connection); }

private:
    xcb_connection_t *m_connection;
};

TEST(SelectionReaderTest, OwnerThatNeverAnswersGivesNothingOnceTheTimeIsUp)
{
    SilentOwner owner;
    const auto items = readWith({.time = 300ms});
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->isEmpty());
}

TEST(SelectionReaderTest, EmptyClipboardGivesNothing)
{
    const auto items = readWith({});
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->isEmpty());
}

} // namespace
} // namespace quorvel
