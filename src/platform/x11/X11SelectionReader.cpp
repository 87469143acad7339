#include "platform/x11/X11SelectionReader.h"

#include "platform/x11/XcbAtoms.h"

#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quorvel::x11 {

namespace {

// Targets that are requests about the selection, not formats of its contents.
constexpr const char *metaTargets[] = {"TARGETS",          "MULTIPLE",        "TIMESTAMP", "SAVE_TARGETS",
                                       "INSERT_SELECTION", "INSERT_PROPERTY", "DELETE"};

} // namespace

X11SelectionReader::X11SelectionReader(std::shared_ptr<XcbConnection> connection, SelectionLimits limits)
    : m_connection(std::move(connection)), m_limits(limits)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &X11SelectionReader::wake);
    if (!m_connection || !m_connection->isValid())
        return;
    xcb_connection_t *c = m_connection->connection();
    m_clipboard = internAtom(c, "CLIPBOARD");
    m_targets = internAtom(c, "TARGETS");
    m_incr = internAtom(c, "INCR");
    m_property = internAtom(c, "QUORVEL_CLIPBOARD");
    for (const char *name : metaTargets)
        m_skipped.append(internAtom(c, name));
    // The first window is made now, so that a connection the server refuses shows before any read.
    window(0);
    xcb_flush(c);
    connect(m_connection.get(), &XcbConnection::xcbEvent, this, &X11SelectionReader::handleEvent);
}

X11SelectionReader::~X11SelectionReader()
{
    if (m_windows.isEmpty() || !m_connection->isValid())
        return;
    for (xcb_window_t made : m_windows)
        xcb_destroy_window(m_connection->connection(), made);
    xcb_flush(m_connection->connection());
}

xcb_window_t X11SelectionReader::window(qsizetype index)
{
    xcb_connection_t *c = m_connection->connection();
    while (m_windows.size() <= index) {
        const xcb_window_t made = xcb_generate_id(c);
        const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, made, m_connection->root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        m_windows.append(made);
    }
    return m_windows.at(index);
}

QCoro::Task<QList<PasteboardItem>> X11SelectionReader::readClipboard()
{
    if (m_windows.isEmpty() || !m_connection->isValid())
        co_return QList<PasteboardItem>();
    // One read at a time: the windows and the answers belong to the read under way.
    QCoro::Task<QList<PasteboardItem>> reading = m_reads.run([this] { return read(); });
    QList<PasteboardItem> items = co_await reading;
    co_return items;
}

QCoro::Task<QList<PasteboardItem>> X11SelectionReader::read()
{
    QPointer<X11SelectionReader> self(this);
    m_deadline = QDeadlineTimer(m_limits.time);
    m_budget = m_limits.bytes;
    // With no owner the server itself refuses the conversion: no question about the owner first.
    ask({m_targets});
    QCoro::Task<void> listing = collect();
    co_await listing;
    if (!self)
        co_return QList<PasteboardItem>();
    const Transfer listed = m_transfers.value(0);
    m_transfers.clear();
    if (listed.state != Transfer::State::done)
        co_return QList<PasteboardItem>();

    const QList<xcb_atom_t> offered = offeredTargets(listed.data);
    ask(offered);
    // Every format's name in one round trip to the server, while the owner answers.
    const QStringList names = atomNames(offered);
    QCoro::Task<void> collecting = collect();
    co_await collecting;
    if (!self)
        co_return QList<PasteboardItem>();
    PasteboardItem item;
    for (qsizetype i = 0; i < m_transfers.size(); ++i) {
        if (m_transfers.at(i).state == Transfer::State::done)
            item.formats.append({names.at(i), m_transfers.at(i).data});
    }
    m_transfers.clear();
    if (item.formats.isEmpty())
        co_return QList<PasteboardItem>();
    co_return QList<PasteboardItem>{item};
}

void X11SelectionReader::ask(const QList<xcb_atom_t> &targets)
{
    xcb_connection_t *c = m_connection->connection();
    m_transfers.clear();
    for (qsizetype i = 0; i < targets.size(); ++i) {
        Transfer transfer;
        transfer.target = targets.at(i);
        transfer.window = window(i);
        m_transfers.append(transfer);
        xcb_delete_property(c, transfer.window, m_property);
        xcb_convert_selection(c, transfer.window, m_clipboard, transfer.target, m_property, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

QCoro::Task<void> X11SelectionReader::collect()
{
    QPointer<X11SelectionReader> self(this);
    while (true) {
        takeWaiting();
        const bool cutOff = std::any_of(m_transfers.cbegin(), m_transfers.cend(), [](const Transfer &transfer) {
            return transfer.state == Transfer::State::abandoned;
        });
        if (cutOff || !isUnderWay())
            co_return;
        QCoro::Task<bool> waiting = waitUntil([this] { return hasWaiting(); });
        const bool arrived = co_await waiting;
        if (!self || !arrived)
            co_return;
    }
}

bool X11SelectionReader::hasWaiting() const
{
    return std::any_of(m_transfers.cbegin(), m_transfers.cend(), [](const Transfer &transfer) {
        return (transfer.state == Transfer::State::asked && transfer.answered) ||
               (transfer.state == Transfer::State::incremental && transfer.newPiece);
    });
}

bool X11SelectionReader::isUnderWay() const
{
    return std::any_of(m_transfers.cbegin(), m_transfers.cend(), [](const Transfer &transfer) {
        return transfer.state == Transfer::State::asked || transfer.state == Transfer::State::incremental;
    });
}

void X11SelectionReader::takeWaiting()
{
    xcb_connection_t *c = m_connection->connection();
    struct Asked {
        Transfer *transfer;
        xcb_get_property_cookie_t cookie;
    };
    // Each value is asked for whole, deleting it, unless it is larger than what is left of the budget.
    const quint32 words = quint32(std::max<qint64>(m_budget, 0) / 4 + 1);
    QList<Asked> asked;
    for (Transfer &transfer : m_transfers) {
        const bool answer = transfer.state == Transfer::State::asked && transfer.answered;
        const bool piece = transfer.state == Transfer::State::incremental && transfer.newPiece;
        if (answer && transfer.answerProperty == XCB_NONE) {
            transfer.state = Transfer::State::refused;
            continue;
        }
        if (!answer && !piece)
            continue;
        transfer.answered = false;
        transfer.newPiece = false;
        asked.append(
            {&transfer, xcb_get_property(c, 1, transfer.window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, words)});
    }
    if (asked.isEmpty())
        return;
    bool deleted = false;
    for (const Asked &one : asked) {
        Transfer &transfer = *one.transfer;
        const bool isPiece = transfer.state == Transfer::State::incremental;
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, one.cookie, nullptr), &std::free);
        const int length = reply ? xcb_get_property_value_length(reply.get()) : 0;
        if (!reply || reply->bytes_after > 0 || length > m_budget) {
            // The server deletes only a property read to its end.
            if (reply && reply->bytes_after > 0) {
                xcb_delete_property(c, transfer.window, m_property);
                deleted = true;
            }
            transfer.state = isPiece ? Transfer::State::abandoned : Transfer::State::tooLarge;
            transfer.data.clear();
            continue;
        }
        m_budget -= length;
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
        if (isPiece) {
            if (value.isEmpty())
                transfer.state = Transfer::State::done;
            else
                transfer.data += value;
        } else if (reply->type == m_incr) {
            // The owner sends the data in pieces, each as a new value of the property, now that it is deleted.
            transfer.state = Transfer::State::incremental;
        } else {
            transfer.data = value;
            transfer.state = Transfer::State::done;
        }
    }
    if (deleted)
        xcb_flush(c);
    // Events that came with the replies are already read off the socket.
    m_connection->scheduleRead();
}

QList<xcb_atom_t> X11SelectionReader::offeredTargets(const QByteArray &targets) const
{
    QList<xcb_atom_t> offered;
    for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= targets.size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t atom = XCB_NONE;
        std::memcpy(&atom, targets.constData() + at, sizeof atom);
        if (atom != XCB_NONE && !m_skipped.contains(atom) && !offered.contains(atom))
            offered.append(atom);
    }
    return offered;
}

QStringList X11SelectionReader::atomNames(const QList<xcb_atom_t> &atoms) const
{
    xcb_connection_t *c = m_connection->connection();
    QList<xcb_get_atom_name_cookie_t> cookies;
    for (xcb_atom_t atom : atoms)
        cookies.append(xcb_get_atom_name(c, atom));
    QStringList names;
    for (const xcb_get_atom_name_cookie_t &cookie : cookies) {
        XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, cookie, nullptr), &std::free);
        names.append(
            reply ? QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()))
                  : QString());
    }
    // Events that came with the replies are already read off the socket.
    m_connection->scheduleRead();
    return names;
}

QCoro::Task<bool> X11SelectionReader::waitUntil(std::function<bool()> ready)
{
    QPointer<X11SelectionReader> self(this);
    while (!ready()) {
        if (m_deadline.hasExpired())
            co_return false;
        m_wake = SharedResult<void>();
        m_timer.start(std::max<qint64>(m_deadline.remainingTime(), 0));
        SharedResult<void> wake = m_wake;
        co_await wake.wait();
        if (!self)
            co_return false;
    }
    co_return true;
}

X11SelectionReader::Transfer *X11SelectionReader::transferFor(xcb_window_t window)
{
    for (Transfer &transfer : m_transfers) {
        if (transfer.window == window)
            return &transfer;
    }
    return nullptr;
}

void X11SelectionReader::handleEvent(const xcb_generic_event_t *event)
{
    switch (event->response_type & ~0x80) {
    case XCB_SELECTION_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
        Transfer *transfer = transferFor(notify->requestor);
        // An answer to an earlier read's question into the same window names another target, or comes
        // for a transfer already answered.
        if (transfer && notify->selection == m_clipboard && notify->target == transfer->target &&
            transfer->state == Transfer::State::asked) {
            transfer->answered = true;
            transfer->answerProperty = notify->property;
            wake();
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        Transfer *transfer = transferFor(change->window);
        if (transfer && change->atom == m_property && change->state == XCB_PROPERTY_NEW_VALUE &&
            transfer->state == Transfer::State::incremental) {
            transfer->newPiece = true;
            wake();
        }
        break;
    }
    default:
        break;
    }
}

void X11SelectionReader::wake()
{
    m_wake.set();
}

} // namespace quorvel::x11
