#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <utility>

namespace quorvel {

// One entry of the clipboard: every format its owner offers, in the owner's order, with its bytes.
struct PasteboardItem {
    QList<std::pair<QString, QByteArray>> formats;

    friend bool operator==(const PasteboardItem &, const PasteboardItem &) = default;
};

// The system clipboard as the engine sees it. Every change, ours or another program's, raises the
// change count by at least one; callers compare counts to learn whether anything was copied since.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    virtual qint64 changeCount() const = 0;
    // Empties the clipboard; returns the change count after it.
    virtual qint64 clearContents() = 0;
    // A copy of everything the clipboard holds now (no items when it is empty).
    virtual QList<PasteboardItem> items() const = 0;
    // Replaces the contents with these items; false when the clipboard could not be written.
    virtual bool writeItems(const QList<PasteboardItem> &items) = 0;
    // Replaces the contents with one plain-text string and no other format.
    virtual bool setString(const QString &text) = 0;

    // A copy of everything the clipboard holds, awaited: another program's clipboard answers in its
    // own time, and the wait must not stop the interface. The default gives items() at once.
    virtual QCoro::Task<QList<PasteboardItem>> snapshot() { co_return items(); }

    // Whether another program has taken the text of the contents this program wrote last with
    // writeItems (a paste takes it), as far as the clipboard can tell: one that cannot tell says yes.
    virtual bool textTaken() const { return true; }
};

} // namespace quorvel
