#pragma once

#include "base/async/SerialQueue.h"
#include "base/async/SharedResult.h"
#include "platform/SelectionReader.h"
#include "platform/x11/XcbConnection.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel::x11 {

// How long a whole read may take and how many bytes it may gather.
struct SelectionLimits {
    std::chrono::milliseconds time{2000};
    qint64 bytes = 64 * 1024 * 1024;
};

// Reads another program's CLIPBOARD selection over a connection of its own, without blocking: each
// conversion is asked for and its answer awaited from the event loop. The owner offers its formats
// (TARGETS); each is converted in turn, large ones by the incremental protocol (INCR). A format that
// that would take the read past its byte limit is left out; a format that does not arrive before the
// time limit ends the read with what it has (an incremental transfer cut off by the byte limit too).
// An owner that never answers gives an empty read once the time is up.
class X11SelectionReader final : public QObject, public SelectionReader {
    Q_OBJECT
public:
    explicit X11SelectionReader(std::shared_ptr<XcbConnection> connection, SelectionLimits limits = {});
    ~X11SelectionReader() override;

    QCoro::Task<QList<PasteboardItem>> readClipboard() override;

private:
    struct Notice {
        xcb_atom_t target = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
    };
    // tooLarge leaves one format out; abandoned (an incremental transfer cut off) and timedOut end the read.
    enum class Fetch { done, refused, tooLarge, abandoned, timedOut };

    QCoro::Task<QList<PasteboardItem>> read();
    QCoro::Task<Fetch> convert(xcb_atom_t target, QByteArray &data);
    QCoro::Task<Fetch> receiveIncrementally(QByteArray &data);
    QCoro::Task<bool> waitUntil(std::function<bool()> ready);
    // The property's whole value, deleting it; none when it is larger than what is left of the budget.
    std::optional<QByteArray> takeProperty(xcb_atom_t *type);
    QList<xcb_atom_t> offeredTargets(const QByteArray &targets) const;
    // The names of the atoms, in their order, asked for together.
    QStringList atomNames(const QList<xcb_atom_t> &atoms) const;
    void handleEvent(const xcb_generic_event_t *event);
    void wake();

    std::shared_ptr<XcbConnection> m_connection;
    SelectionLimits m_limits;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    QList<xcb_atom_t> m_skipped;

    // State of the read under way.
    QDeadlineTimer m_deadline;
    qint64 m_budget = 0;
    std::optional<Notice> m_notice;
    bool m_newValue = false;
    SharedResult<void> m_wake;
    QTimer m_timer;
    SerialQueue m_reads;
};

} // namespace quorvel::x11
