#include "engine/insertion/ClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace quorvel {

namespace {

const QString plainText = QStringLiteral("text/plain");

bool isX11TextTarget(const QString &format)
{
    return format == QLatin1String("UTF8_STRING") || format == QLatin1String("STRING") ||
           format == QLatin1String("TEXT") || format == QLatin1String("COMPOUND_TEXT");
}

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

// Contents as Qt serves them to other programs: every request for the text is reported.
class ServedMimeData final : public QMimeData {
public:
    explicit ServedMimeData(std::function<void()> textRequested) : m_textRequested(std::move(textRequested)) {}

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {
        if (format.startsWith(plainText))
            m_textRequested();
        return QMimeData::retrieveData(format, type);
    }

private:
    std::function<void()> m_textRequested;
};

} // namespace

ClipboardPasteboard::ClipboardPasteboard(std::shared_ptr<SelectionReader> reader, QObject *parent)
    : QObject(parent), m_reader(std::move(reader))
{
    connect(clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            clipboardChanged();
    });
}

void ClipboardPasteboard::clipboardChanged()
{
    // Our own writes were counted when they were made; QClipboard reports them inside the call.
    if (!m_writing)
        ++m_changeCount;
}

qint64 ClipboardPasteboard::clearContents()
{
    // A write right after replaces the contents anyway: the clear is done on the next turn of the
    // event loop unless a write came first. Done at once, it would show every clipboard watcher an
    // empty clipboard before the write, and cost QClipboard several round trips to the server.
    const qint64 count = ++m_changeCount;
    m_clearPending = true;
    QTimer::singleShot(0, this, [this, count] {
        // A write came first, or another program copied meanwhile: that is the contents now.
        if (!m_clearPending || m_changeCount != count)
            return;
        m_clearPending = false;
        m_writing = true;
        clipboard()->clear(QClipboard::Clipboard);
        m_writing = false;
    });
    return count;
}

bool ClipboardPasteboard::write(std::unique_ptr<QMimeData> data)
{
    m_clearPending = false;
    m_writing = true;
    clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
    m_writing = false;
    ++m_changeCount;
    // QClipboard reports no failure to take the selection.
    return true;
}

bool ClipboardPasteboard::writeItems(const QList<PasteboardItem> &items)
{
    const qint64 written = m_changeCount + 1;
    auto data = std::make_unique<ServedMimeData>([self = QPointer(this), written] {
        if (self && !self->m_readingOwn)
            self->m_takenCount = std::max(self->m_takenCount, written);
    });
    fill(*data, items);
    return write(std::move(data));
}

bool ClipboardPasteboard::setString(const QString &text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return write(std::move(data));
}

QList<PasteboardItem> ClipboardPasteboard::items() const
{
    if (m_clearPending)
        return {};
    if (clipboard()->ownsClipboard() || !m_reader) {
        const QScopedValueRollback reading(m_readingOwn, true);
        return itemsOf(clipboard()->mimeData(QClipboard::Clipboard));
    }
    return m_lastReadCount == m_changeCount ? m_lastRead : QList<PasteboardItem>();
}

QCoro::Task<QList<PasteboardItem>> ClipboardPasteboard::snapshot()
{
    if (m_clearPending || clipboard()->ownsClipboard() || !m_reader)
        co_return items();
    QPointer<ClipboardPasteboard> self(this);
    const qint64 countBefore = m_changeCount;
    QCoro::Task<QList<PasteboardItem>> reading = m_reader->readClipboard();
    QList<PasteboardItem> read = co_await reading;
    if (self && m_changeCount == countBefore) {
        m_lastRead = read;
        m_lastReadCount = countBefore;
    }
    co_return read;
}

std::unique_ptr<QMimeData> ClipboardPasteboard::mimeDataFor(const QList<PasteboardItem> &items)
{
    auto data = std::make_unique<QMimeData>();
    fill(*data, items);
    return data;
}

void ClipboardPasteboard::fill(QMimeData &data, const QList<PasteboardItem> &items)
{
    // The clipboard holds one entry; later items add only formats the first did not have.
    QByteArray x11Text;
    for (const PasteboardItem &item : items) {
        for (const auto &[format, bytes] : item.formats) {
            if (isX11TextTarget(format)) {
                if (x11Text.isNull() || format == QLatin1String("UTF8_STRING"))
                    x11Text = format == QLatin1String("UTF8_STRING") ? bytes : QString::fromLatin1(bytes).toUtf8();
                continue;
            }
            if (!data.hasFormat(format))
                data.setData(format, bytes);
        }
    }
    if (!x11Text.isNull() && !data.hasFormat(plainText))
        data.setData(plainText, x11Text);
}

QList<PasteboardItem> ClipboardPasteboard::itemsOf(const QMimeData *data)
{
    if (!data || data->formats().isEmpty())
        return {};
    PasteboardItem item;
    for (const QString &format : data->formats())
        item.formats.append({format, data->data(format)});
    return {item};
}

} // namespace quorvel
