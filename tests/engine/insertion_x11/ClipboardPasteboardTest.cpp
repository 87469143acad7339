#include "TargetApp.h"
#include "TestDesktop.h"

#include "engine/insertion/ClipboardPasteboard.h"
#include "platform/x11/X11SelectionReader.h"
#include "support/EventLoop.h"

#include "../../apps/paste_target/SampleClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <xcb/xfixes.h>

#include <cstring>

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

xcb_atom_t clipboardAtom(xcb_connection_t *connection)
{
    const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t clipboard = atom ? atom->atom : XCB_NONE;
    free(atom);
    return clipboard;
}

void sync(xcb_connection_t *connection)
{
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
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
        xcb_set_selection_owner(m_connection, window, clipboardAtom(m_connection), XCB_CURRENT_TIME);
        sync(m_connection);
    }
    ~SilentOwner() { xcb_disconnect(m_connection); }

private:
    xcb_connection_t *m_connection;
};

// Sees every change of the clipboard's owner, as a clipboard manager does.
class OwnerWatcher {
public:
    OwnerWatcher() : m_connection(xcb_connect(nullptr, nullptr))
    {
        free(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 5, 0), nullptr));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_xfixes_select_selection_input(m_connection, window, clipboardAtom(m_connection),
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        sync(m_connection);
    }
    ~OwnerWatcher() { xcb_disconnect(m_connection); }

    // The owners the clipboard had since the last call, in order (none: emptied).
    QList<xcb_window_t> changes()
    {
        sync(m_connection);
        const quint8 base = xcb_get_extension_data(m_connection, &xcb_xfixes_id)->first_event;
        QList<xcb_window_t> owners;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & ~0x80) == base + XCB_XFIXES_SELECTION_NOTIFY)
                owners.append(reinterpret_cast<xcb_xfixes_selection_notify_event_t *>(event)->owner);
            free(event);
        }
        return owners;
    }

private:
    xcb_connection_t *m_connection;
};

// The clipboard's owner as the server has it now.
xcb_window_t clipboardOwner()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboardAtom(connection)), nullptr);
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    free(reply);
    xcb_disconnect(connection);
    return owner;
}

// Runs the event loop until everything posted so far for its next turn has run.
void runPostedTurn()
{
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    test::runUntil([&turned] { return turned; });
}

// A paste clears the clipboard and writes its text: for every clipboard watcher that is one change of
// owner, never an empty clipboard first (a watcher that keeps the clipboard filled would put its own
// entry back before the paste).
TEST(ClipboardPasteboardTest, AClearAndAWriteAreOneChangeOfOwnerForClipboardWatchers)
{
    ClipboardPasteboard pasteboard(std::make_shared<x11::X11SelectionReader>(x11::XcbConnection::open()));
    const qint64 taken = pasteboard.changeCount();
    SilentOwner owner;
    ASSERT_TRUE(test::runUntil([&] { return pasteboard.changeCount() > taken; }));
    const qint64 start = pasteboard.changeCount();
    OwnerWatcher watcher;

    EXPECT_EQ(pasteboard.clearContents(), start + 1);
    EXPECT_TRUE(pasteboard.items().isEmpty());
    pasteboard.setString(QStringLiteral("вставка"));
    EXPECT_EQ(pasteboard.changeCount(), start + 2);
    const QList<xcb_window_t> owners = watcher.changes();
    ASSERT_EQ(owners.size(), 1);
    EXPECT_NE(owners.at(0), xcb_window_t(XCB_NONE));
    // The clear that was waiting does not empty what was written after it.
    runPostedTurn();
    EXPECT_TRUE(watcher.changes().isEmpty());
    EXPECT_EQ(pasteboard.items().value(0).formats.value(0).second, QStringLiteral("вставка").toUtf8());
    EXPECT_EQ(pasteboard.changeCount(), start + 2);
}

// A clear with no write after it empties the clipboard (a restore of an empty clipboard).
TEST(ClipboardPasteboardTest, AClearWithoutAWriteEmptiesTheClipboard)
{
    ClipboardPasteboard pasteboard(std::make_shared<x11::X11SelectionReader>(x11::XcbConnection::open()));
    pasteboard.setString(QStringLiteral("вставка"));
    ASSERT_NE(clipboardOwner(), xcb_window_t(XCB_NONE));
    const qint64 cleared = pasteboard.clearContents();
    EXPECT_TRUE(pasteboard.items().isEmpty());
    EXPECT_EQ(pasteboard.changeCount(), cleared);
    runPostedTurn();
    EXPECT_EQ(clipboardOwner(), xcb_window_t(XCB_NONE));
}

} // namespace
} // namespace quorvel
