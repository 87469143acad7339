#pragma once

#include "platform/Pasteboard.h"
#include "platform/SelectionReader.h"

#include <QObject>

#include <memory>

class QMimeData;

namespace quorvel {

// The system clipboard (the CLIPBOARD selection) through QClipboard. Its change count goes up by one
// for each of our own writes as it happens, and by one for each change by another program that
// QClipboard reports. While we own the clipboard its contents are read from our own data; another
// owner's contents are read through the selection reader, which waits without blocking and within
// its limits (without a reader, through QClipboard). Main thread only; needs a QGuiApplication.
class ClipboardPasteboard final : public QObject, public Pasteboard {
    Q_OBJECT
public:
    explicit ClipboardPasteboard(std::shared_ptr<SelectionReader> reader = {}, QObject *parent = nullptr);

    qint64 changeCount() const override { return m_changeCount; }
    // Counted at once; done on the next turn of the event loop unless a write comes first, which
    // replaces the contents in one change of owner.
    qint64 clearContents() override;
    // What can be had without waiting: our own contents, or what the last snapshot read of another
    // owner's contents when nothing changed since; otherwise none.
    QList<PasteboardItem> items() const override;
    bool writeItems(const QList<PasteboardItem> &items) override;
    bool setString(const QString &text) override;
    QCoro::Task<QList<PasteboardItem>> snapshot() override;
    // Another program asked for the text (any "text/plain" format, which X11's own text targets are
    // served from) of the contents we wrote last with writeItems, while they were still ours.
    bool textTaken() const override { return m_takenCount == m_changeCount; }

    // The data Qt serves for the items. X11's own text targets (UTF8_STRING, STRING, TEXT,
    // COMPOUND_TEXT) become "text/plain", from which Qt serves all of them again.
    static std::unique_ptr<QMimeData> mimeDataFor(const QList<PasteboardItem> &items);
    static QList<PasteboardItem> itemsOf(const QMimeData *data);

private:
    static void fill(QMimeData &data, const QList<PasteboardItem> &items);
    void clipboardChanged();
    bool write(std::unique_ptr<QMimeData> data);

    std::shared_ptr<SelectionReader> m_reader;
    qint64 m_changeCount = 0;
    bool m_writing = false;
    bool m_clearPending = false;
    QList<PasteboardItem> m_lastRead;
    qint64 m_lastReadCount = -1;
    // The change count of our last write whose text another program asked for.
    qint64 m_takenCount = -1;
    // Our own reading of our contents, which is nobody's paste.
    mutable bool m_readingOwn = false;
};

} // namespace quorvel
