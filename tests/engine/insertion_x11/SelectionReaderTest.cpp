/*
 * Tests X11SelectionReader, which reads every format of the CLIPBOARD selection, against real
 * owners on the test desktop: the paste target program, an owner that never answers and a scripted
 * owner that gives each format whole, in INCR pieces or not at all. readWith runs one
 * readClipboard coroutine on a fresh connection and spins the event loop until its result arrives;
 * formatOf and offers then look only at the first item. The owners use xcb connections of their
 * own, the scripted one on its own thread, so the reader meets a separate client.
 */
#include "TargetApp.h"
#include "TestDesktop.h"

#include "platform/x11/X11SelectionReader.h"
#include "support/EventLoop.h"

#include "../../apps/paste_target/SampleClipboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Spins the Qt event loop for up to 30 seconds and gives none only when the coroutine never
// finished, so ASSERT_TRUE(items) tells a hang apart from an empty read.
std::optional<QList<PasteboardItem>> readWith(x11::SelectionLimits limits)
{
    x11::X11SelectionReader reader(x11::XcbConnection::open(), limits);
    std::optional<QList<PasteboardItem>> items;
    QCoro::Task<QList<PasteboardItem>> reading = reader.readClipboard();
    // The continuation writes the result into items by reference; runUntil's predicate watches
    // that same variable.
    reading.then([&](QList<PasteboardItem> read) { items = read; });
    test::runUntil([&] { return items.has_value(); }, 30s);
    return items;
}

// Gives the bytes of the named format in the first item, or an empty array when there is no item
// or no such format, so a missing format compares unequal to any non-empty expected bytes.
QByteArray formatOf(const QList<PasteboardItem> &items, const QString &name)
{
    for (const auto &[format, bytes] : items.value(0).formats)
        if (format == name)
            return bytes;
    return {};
}

// Separate from formatOf because a format given with empty bytes and a missing format both make
// formatOf return empty; only this tells them apart.
bool offers(const QList<PasteboardItem> &items, const QString &name)
{
    for (const auto &[format, bytes] : items.value(0).formats)
        if (format == name)
            return true;
    return false;
}

// The target copies the sample clipboard; every sample format must come back byte for byte, and
// TARGETS, which only lists formats, must not show up as a format itself.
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

// Two reads are started on one reader before either is awaited; both must finish and give equal
// items.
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
    // Compares against the second sample entry, so this holds only while that entry is the
    // text/html one.
    EXPECT_EQ(formatOf(*first, QStringLiteral("text/html")), sampleClipboard().at(1).second);
    EXPECT_EQ(*first, *second);
}

TEST(SelectionReaderTest, ReadsLargeDataInPieces)
{
    test::TargetApp target;
    ASSERT_TRUE(target.take("ready"));
    // The sizes the target uses for the two large formats follow from its argument:
    // largeData(3000000) and largeData(3000001), as checked below.
    ASSERT_TRUE(target.ask("copy-large 3000000", "copied"));
    const auto items = readWith({});
    ASSERT_TRUE(items);
    // Two transfers in pieces from the same owner at once.
    EXPECT_TRUE(formatOf(*items, QStringLiteral("application/x-large")) == largeData(3000000));
    EXPECT_TRUE(formatOf(*items, QStringLiteral("application/x-large-too")) == largeData(3000001));
}

TEST(SelectionReaderTest, LeavesOutWhatIsOverTheByteLimit)
{
    test::TargetApp target;
    ASSERT_TRUE(target.take("ready"));
    ASSERT_TRUE(target.ask("copy-large 3000000", "copied"));
    // With a limit of 1024 * 1024 = 1048576 bytes, both formats of about 3 MB are left out whole
    // rather than cut short, while the small text/plain format still arrives.
    const auto items = readWith({.bytes = 1024 * 1024});
    ASSERT_TRUE(items);
    EXPECT_EQ(formatOf(*items, QStringLiteral("text/plain")), QByteArrayLiteral("small"));
    EXPECT_FALSE(offers(*items, QStringLiteral("application/x-large")));
    EXPECT_FALSE(offers(*items, QStringLiteral("application/x-large-too")));
}

// A client that takes the clipboard and never answers a request for it.
class SilentOwner {
public:
    // Connects to the display named by DISPLAY, which TestDesktop points at the private server.
    SilentOwner() : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        // Owns CLIPBOARD through a 1×1 input-only window and never reads its event queue
        // afterwards, so every SelectionRequest it gets stays unanswered.
        xcb_set_selection_owner(m_connection, window, atom->atom, XCB_CURRENT_TIME);
        free(atom);
        // The input focus round trip makes sure the ownership request reached the server before
        // the constructor returns, so a reader started next sees this owner.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    // Disconnecting destroys the window, which gives up the selection.
    ~SilentOwner() { xcb_disconnect(m_connection); }

private:
    xcb_connection_t *m_connection;
};

// A client that owns the clipboard and answers format by format as it is told: whole, in pieces (the
// incremental protocol, 64 KiB a piece) or not at all (refused). It answers one request at a time: the
// next only once the last piece of the one before is taken, as simple owners do.
class ScriptedOwner {
public:
    // whole writes the property in one change; inPieces writes an INCR property with the total
    // size and then the data in pieceSize pieces; refused answers with property None.
    enum class Answer { whole, inPieces, refused };
    struct Format {
        QByteArray name;
        QByteArray bytes;
        Answer answer = Answer::whole;
    };

    // The order of formats is the order TARGETS lists them in, which the parameterised test
    // expects the reader to keep.
    explicit ScriptedOwner(QList<Format> formats) : m_connection(xcb_connect(nullptr, nullptr)), m_formats(formats)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_incr = atom("INCR");
        // m_atoms runs parallel to m_formats: index i of one belongs to index i of the other,
        // which answer and sendPiece rely on through indexOf.
        for (const Format &format : m_formats)
            m_atoms.append(atom(format.name));
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        // The serving thread starts only after the round trip confirmed ownership; from then on
        // serve alone uses m_connection until the destructor has joined it.
        m_serving = std::thread([this] { serve(); });
    }
    ~ScriptedOwner()
    {
        // Atomic because serve reads the flag on the other thread.
        m_stop = true;
        // An event to our own window wakes the serving thread.
        xcb_client_message_event_t wake{};
        wake.response_type = XCB_CLIENT_MESSAGE;
        wake.format = 32;
        wake.window = m_window;
        wake.type = m_targets;
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        xcb_send_event(other, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&wake));
        xcb_flush(other);
        // The thread is joined before m_connection is closed, so serve never waits on a closed
        // connection.
        m_serving.join();
        xcb_disconnect(other);
        xcb_disconnect(m_connection);
    }

private:
    // 64 KiB a piece: 300000 bytes go as four pieces of 65536 and one of 37856, followed by the
    // empty piece that ends the transfer.
    static constexpr qsizetype pieceSize = 64 * 1024;

    // Interns with only_if_exists 0, so the atom is created when missing; gives XCB_NONE when no
    // reply came.
    xcb_atom_t atom(const QByteArray &name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(name.size()), name.constData()), nullptr);
        const xcb_atom_t made = reply ? reply->atom : XCB_NONE;
        free(reply);
        return made;
    }

    void serve()
    {
        // Each event either queues a request or moves the running transfer on; afterwards queued
        // requests are answered one by one for as long as no transfer runs, and everything written
        // is flushed.
        while (!m_stop) {
            xcb_generic_event_t *event = xcb_wait_for_event(m_connection);
            // A null event means the connection failed; the thread ends.
            if (!event)
                return;
            // The top bit of response_type marks events delivered through SendEvent; masking it
            // off classifies them like any other.
            const quint8 type = event->response_type & ~0x80;
            if (type == XCB_SELECTION_REQUEST) {
                // Requests are copied into the queue rather than answered at once, so one that
                // arrives mid-transfer waits until the last piece is taken.
                m_waiting.push_back(*reinterpret_cast<xcb_selection_request_event_t *>(event));
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event);
                // The requestor deleting the transfer property means it took the piece written
                // last; only then is the next one written. These notifications arrive because
                // answer selected property changes on the requestor's window.
                if (m_piecesTo && change->window == m_piecesTo->requestor && change->atom == m_piecesTo->property &&
                    change->state == XCB_PROPERTY_DELETE)
                    sendPiece();
            }
            free(event);
            // answer can start a transfer, which stops this loop and leaves the rest of the queue
            // waiting.
            while (!m_piecesTo && !m_waiting.empty()) {
                const xcb_selection_request_event_t request = m_waiting.front();
                m_waiting.pop_front();
                answer(request);
            }
            // Without the flush, the replies would stay in xcb's buffer while serve blocks for the
            // next event.
            xcb_flush(m_connection);
        }
    }

    // The notify starts with property None, the refusal; that stays the answer for a target this
    // owner does not offer and for a format marked refused.
    void answer(const xcb_selection_request_event_t &request)
    {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = XCB_NONE;
        const qsizetype index = m_atoms.indexOf(request.target);
        // TARGETS lists itself first and then each format in m_formats order, as 32-bit atoms.
        if (request.target == m_targets) {
            QList<xcb_atom_t> offered{m_targets};
            offered.append(m_atoms);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM,
                                32, quint32(offered.size()), offered.constData());
            notify.property = request.property;
        } else if (index >= 0 && m_formats.at(index).answer == Answer::whole) {
            const QByteArray &bytes = m_formats.at(index).bytes;
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                request.target, 8, quint32(bytes.size()), bytes.constData());
            notify.property = request.property;
        } else if (index >= 0 && m_formats.at(index).answer == Answer::inPieces) {
            // Starts an INCR transfer: selects property changes on the requestor's window, writes
            // the INCR property holding the total size as one 32-bit value and remembers the
            // request; the first piece goes out only after the requestor deletes that property.
            const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &events);
            const quint32 size = quint32(m_formats.at(index).bytes.size());
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, m_incr, 32, 1,
                                &size);
            notify.property = request.property;
            m_piecesTo = request;
            m_sent = 0;
        }
        // A notify is sent for every request this owner takes up, refused ones included, so the
        // reader never waits for one of them.
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&notify));
    }

    // The next piece once the one before was taken; an empty one ends the transfer.
    void sendPiece()
    {
        // Looks the bytes up again by the remembered target; m_sent counts what has been written
        // so far.
        const QByteArray &bytes = m_formats.at(m_atoms.indexOf(m_piecesTo->target)).bytes;
        const QByteArray piece = bytes.mid(m_sent, pieceSize);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_piecesTo->requestor, m_piecesTo->property,
                            m_piecesTo->target, 8, quint32(piece.size()), piece.constData());
        m_sent += piece.size();
        // Once all bytes are sent, mid gives an empty piece; writing it tells the reader the data
        // ended, and clearing m_piecesTo lets serve answer queued requests. For 200001 bytes:
        // three pieces of 65536, one of 3393, then the empty one.
        if (piece.isEmpty())
            m_piecesTo.reset();
    }

    xcb_connection_t *m_connection;
    QList<Format> m_formats;
    QList<xcb_atom_t> m_atoms;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    std::deque<xcb_selection_request_event_t> m_waiting;
    // Set only while an INCR transfer runs; it both routes property notifications to sendPiece and
    // holds queued requests back.
    std::optional<xcb_selection_request_event_t> m_piecesTo;
    qsizetype m_sent = 0;
    std::atomic<bool> m_stop = false;
    std::thread m_serving;
};

// name becomes the test's suffix; formats is what the scripted owner offers, in order.
struct OwnerCase {
    const char *name;
    QList<ScriptedOwner::Format> formats;
};

class SelectionReaderOwners : public testing::TestWithParam<OwnerCase> {};

// Every format asked for at once: whatever the owner answers, each format it gives arrives whole,
// byte for byte and in the owner's order, and a refused one is left out.
TEST_P(SelectionReaderOwners, GivesEveryFormatTheOwnerGivesByteForByteInItsOrder)
{
    // Creating the owner takes CLIPBOARD from whichever client held it.
    ScriptedOwner owner(GetParam().formats);
    const auto items = readWith({});
    ASSERT_TRUE(items);
    // The expected list is the owner's formats less the refused ones, kept in the owner's order.
    QList<std::pair<QString, QByteArray>> expected;
    for (const ScriptedOwner::Format &format : GetParam().formats) {
        if (format.answer != ScriptedOwner::Answer::refused)
            expected.append({QString::fromLatin1(format.name), format.bytes});
    }
    // Every format arrives in one item.
    ASSERT_EQ(items->size(), 1);
    ASSERT_EQ(items->at(0).formats.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(items->at(0).formats.at(i).first, expected.at(i).first) << i;
        EXPECT_TRUE(items->at(0).formats.at(i).second == expected.at(i).second) << expected.at(i).first.toStdString();
    }
}

using Answer = ScriptedOwner::Answer;

// The cases: a refused format between whole ones, an INCR transfer between whole ones, and two
// INCR transfers that the owner serves strictly one after the other because it queues requests
// while a transfer runs.
INSTANTIATE_TEST_SUITE_P(Owners, SelectionReaderOwners,
                         testing::Values(OwnerCase{"one_refused",
                                                   {{"UTF8_STRING", "Прежний текст", Answer::whole},
                                                    {"text/html", "<b>Прежний</b>", Answer::refused},
                                                    {"image/png", largeData(4096), Answer::whole}}},
                                         OwnerCase{"in_pieces_between_whole_ones",
                                                   {{"UTF8_STRING", "Прежний текст", Answer::whole},
                                                    {"application/x-large", largeData(300000), Answer::inPieces},
                                                    {"text/html", "<b>Прежний</b>", Answer::whole}}},
                                         OwnerCase{"two_in_pieces_one_after_the_other",
                                                   {{"application/x-large", largeData(300000), Answer::inPieces},
                                                    {"application/x-large-too", largeData(200001), Answer::inPieces},
                                                    {"UTF8_STRING", "Прежний текст", Answer::whole}}}),
                         [](const testing::TestParamInfo<OwnerCase> &info) { return std::string(info.param.name); });

// The owner never sends a notify, so the reader's 300 ms limit must end the read with an empty
// list well inside readWith's 30 seconds.
TEST(SelectionReaderTest, OwnerThatNeverAnswersGivesNothingOnceTheTimeIsUp)
{
    SilentOwner owner;
    const auto items = readWith({.time = 300ms});
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->isEmpty());
}

// With no client owning CLIPBOARD, the read ends with an empty list rather than failing.
TEST(SelectionReaderTest, EmptyClipboardGivesNothing)
{
    const auto items = readWith({});
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->isEmpty());
}

} // namespace
} // namespace quorvel
