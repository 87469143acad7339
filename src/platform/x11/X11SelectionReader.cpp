#include "platform/x11/X11SelectionReader.h"

#include "platform/x11/XcbAtoms.h"

#include <QPointer>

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
    m_window = xcb_generate_id(c);
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_connection->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(c);
    connect(m_connection.get(), &XcbConnection::xcbEvent, this, &X11SelectionReader::handleEvent);
}

X11SelectionReader::~X11SelectionReader()
{
    if (m_window != XCB_NONE && m_connection->isValid()) {
        xcb_destroy_window(m_connection->connection(), m_window);
        xcb_flush(m_connection->connection());
    }
}

QCoro::Task<QList<PasteboardItem>> X11SelectionReader::readClipboard()
{
    if (m_window == XCB_NONE || !m_connection->isValid())
        co_return QList<PasteboardItem>();
    // One read at a time: the property and the notices belong to the read under way.
    QCoro::Task<QList<PasteboardItem>> reading = m_reads.run([this] { return read(); });
    QList<PasteboardItem> items = co_await reading;
    co_return items;
}

QCoro::Task<QList<PasteboardItem>> X11SelectionReader::read()
{
    xcb_connection_t *c = m_connection->connection();
    const auto ownerCookie = xcb_get_selection_owner(c, m_clipboard);
    XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(c, ownerCookie, nullptr), &std::free);
    if (!owner || owner->owner == XCB_NONE)
        co_return QList<PasteboardItem>();

    QPointer<X11SelectionReader> self(this);
    m_deadline = QDeadlineTimer(m_limits.time);
    m_budget = m_limits.bytes;
    QByteArray targets;
    QCoro::Task<Fetch> asking = convert(m_targets, targets);
    const Fetch listed = co_await asking;
    if (listed != Fetch::done || !self)
        co_return QList<PasteboardItem>();

    const QList<xcb_atom_t> offered = offeredTargets(targets);
    // Every format's name in one round trip to the server, not one each.
    const QStringList names = atomNames(offered);
    PasteboardItem item;
    for (qsizetype i = 0; i < offered.size(); ++i) {
        QByteArray data;
        QCoro::Task<Fetch> fetching = convert(offered.at(i), data);
        const Fetch fetched = co_await fetching;
        if (!self)
            co_return QList<PasteboardItem>();
        if (fetched == Fetch::done)
            item.formats.append({names.at(i), data});
        else if (fetched == Fetch::abandoned || fetched == Fetch::timedOut)
            break;
    }
    if (item.formats.isEmpty())
        co_return QList<PasteboardItem>();
    co_return QList<PasteboardItem>{item};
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

QCoro::Task<X11SelectionReader::Fetch> X11SelectionReader::convert(xcb_atom_t target, QByteArray &data)
{
    QPointer<X11SelectionReader> self(this);
    xcb_connection_t *c = m_connection->connection();
    m_notice.reset();
    xcb_delete_property(c, m_window, m_property);
    xcb_convert_selection(c, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(c);
    QCoro::Task<bool> answered = waitUntil([this, target] { return m_notice && m_notice->target == target; });
    const bool isAnswered = co_await answered;
    if (!isAnswered || !self)
        co_return Fetch::timedOut;
    if (m_notice->property == XCB_NONE)
        co_return Fetch::refused;

    xcb_atom_t type = XCB_NONE;
    std::optional<QByteArray> value = takeProperty(&type);
    if (!value)
        co_return Fetch::tooLarge;
    if (type != m_incr) {
        data = *value;
        co_return Fetch::done;
    }
    // The owner sends the data in pieces, each as a new value of the property, after we deleted it.
    QCoro::Task<Fetch> pieces = receiveIncrementally(data);
    const Fetch received = co_await pieces;
    co_return received;
}

QCoro::Task<X11SelectionReader::Fetch> X11SelectionReader::receiveIncrementally(QByteArray &data)
{
    QPointer<X11SelectionReader> self(this);
    while (true) {
        m_newValue = false;
        QCoro::Task<bool> arrived = waitUntil([this] { return m_newValue; });
        const bool hasArrived = co_await arrived;
        if (!hasArrived || !self)
            co_return Fetch::timedOut;
        xcb_atom_t type = XCB_NONE;
        std::optional<QByteArray> piece = takeProperty(&type);
        if (!piece)
            co_return Fetch::abandoned;
        if (piece->isEmpty())
            co_return Fetch::done;
        data += *piece;
    }
}

std::optional<QByteArray> X11SelectionReader::takeProperty(xcb_atom_t *type)
{
    xcb_connection_t *c = m_connection->connection();
    const quint32 words = quint32(std::max<qint64>(m_budget, 0) / 4 + 1);
    const auto cookie = xcb_get_property(c, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, words);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
    m_connection->scheduleRead();
    if (!reply)
        return std::nullopt;
    const int length = xcb_get_property_value_length(reply.get());
    if (reply->bytes_after > 0 || length > m_budget) {
        // The server deletes only a property read to its end.
        xcb_delete_property(c, m_window, m_property);
        xcb_flush(c);
        return std::nullopt;
    }
    m_budget -= length;
    *type = reply->type;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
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

void X11SelectionReader::handleEvent(const xcb_generic_event_t *event)
{
    switch (event->response_type & ~0x80) {
    case XCB_SELECTION_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
        if (notify->requestor == m_window && notify->selection == m_clipboard) {
            m_notice = Notice{notify->target, notify->property};
            wake();
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (change->window == m_window && change->atom == m_property && change->state == XCB_PROPERTY_NEW_VALUE) {
            m_newValue = true;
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
