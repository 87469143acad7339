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

namespace quorvel::x11 {

// How long a whole read may take and how many bytes it may gather.
struct SelectionLimits {
    std::chrono::milliseconds time{2000};
    qint64 bytes = 64 * 1024 * 1024;
};

// Reads another program's CLIPBOARD selection over a connection of its own, without blocking: the
// conversions are asked for and their answers awaited from the event loop. The owner offers its formats
// (TARGETS); then every format is asked for at once, each into a window of its own (owners keep one
// incremental transfer per requesting window), and the answers are taken as they come, large ones by
// the incremental protocol (INCR), also from an owner that answers one request after the other. A format
// that would take the read past its byte limit is left out, and so is one the owner refuses; the time
// limit ends the read with the formats that arrived (an incremental transfer cut off by the byte limit
// ends it too). An owner that never answers gives an empty read once the time is up.
class X11SelectionReader final : public QObject, public SelectionReader {
    Q_OBJECT
public:
    explicit X11SelectionReader(std::shared_ptr<XcbConnection> connection, SelectionLimits limits = {});
    ~X11SelectionReader() override;

    QCoro::Task<QList<PasteboardItem>> readClipboard() override;

private:
    // One format's conversion in the read under way.
    struct Transfer {
        enum class State { asked, incremental, done, refused, tooLarge, abandoned };
        xcb_atom_t target = XCB_NONE;
        xcb_window_t window = XCB_NONE;
        State state = State::asked;
        // The owner's answer came and is not taken yet; its property (none: refused).
        bool answered = false;
        xcb_atom_t answerProperty = XCB_NONE;
        // A new piece of an incremental transfer is waiting.
        bool newPiece = false;
        QByteArray data;
    };

    QCoro::Task<QList<PasteboardItem>> read();
    // Asks for every target at once, each into the next window of its own.
    void ask(const QList<xcb_atom_t> &targets);
    // Takes the answers and pieces as they come until every transfer has ended, one was cut off or the
    // time is up.
    QCoro::Task<void> collect();
    // Reads every answer and piece that is waiting, all in one round trip to the server.
    void takeWaiting();
    bool hasWaiting() const;
    bool isUnderWay() const;
    QCoro::Task<bool> waitUntil(std::function<bool()> ready);
    xcb_window_t window(qsizetype index);
    QList<xcb_atom_t> offeredTargets(const QByteArray &targets) const;
    // The names of the atoms, in their order, asked for together.
    QStringList atomNames(const QList<xcb_atom_t> &atoms) const;
    void handleEvent(const xcb_generic_event_t *event);
    Transfer *transferFor(xcb_window_t window);
    void wake();

    std::shared_ptr<XcbConnection> m_connection;
    SelectionLimits m_limits;
    // The requesting windows, made as reads need them and kept for later ones.
    QList<xcb_window_t> m_windows;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    QList<xcb_atom_t> m_skipped;

    // State of the read under way.
    QDeadlineTimer m_deadline;
    qint64 m_budget = 0;
    QList<Transfer> m_transfers;
    SharedResult<void> m_wake;
    QTimer m_timer;
    SerialQueue m_reads;
};

} // namespace quorvel::x11
