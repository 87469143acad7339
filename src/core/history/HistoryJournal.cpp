#include "core/history/HistoryJournal.h"

#include "base/JsonFormat.h"
#include "base/PrivateFiles.h"
#include "core/history/HistoryCodec.h"

#include <QDir>
#include <QFile>

namespace quorvel {

namespace {

const QByteArray putTag = QByteArrayLiteral("P ");
const QByteArray deleteTag = QByteArrayLiteral("D ");

std::optional<Transcript> decodeRecord(QByteArrayView json)
{
    QByteArray array;
    array.reserve(json.size() + 2 + readingPadding);
    array += '[';
    array += json;
    array += ']';
    DecodedHistory decoded = decodeHistory(array);
    if (decoded.damaged || decoded.items.size() != 1)
        return std::nullopt;
    return decoded.items.first();
}

void put(QList<Transcript> &items, const Transcript &record, bool &added)
{
    for (Transcript &existing : items) {
        if (existing.id == record.id) {
            existing = record;
            return;
        }
    }
    auto at = items.begin();
    while (at != items.end() && at->date > record.date)
        ++at;
    items.insert(at, record);
    added = true;
}

} // namespace

HistoryJournal::HistoryJournal(const QString &folder) : m_path(QDir(folder).filePath(QStringLiteral("history.journal")))
{
}

std::optional<QString> HistoryJournal::append(const QByteArray &line) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, privateFilePermissions))
        return file.errorString();
    // One write of the whole line, at the end of the file whoever else appends.
    if (file.write(line) != line.size() || !file.flush())
        return file.errorString();
    return std::nullopt;
}

QByteArray HistoryJournal::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void HistoryJournal::clear() const
{
    // A truncation, not a removal: the folder's entries stay as they are.
    if (QFile::exists(m_path))
        QFile::resize(m_path, 0);
}

QByteArray HistoryJournal::putLine(const QByteArray &record)
{
    return putTag + record + '\n';
}

QByteArray HistoryJournal::deleteLine(const QUuid &id)
{
    return deleteTag + json::uuidString(id).toLatin1() + '\n';
}

bool HistoryJournal::fold(QList<Transcript> &items, const QByteArray &journal, qsizetype maximumCount)
{
    const QList<Transcript> before = items;
    bool added = false;
    qsizetype start = 0;
    while (start < journal.size()) {
        const qsizetype end = journal.indexOf('\n', start);
        if (end < 0)
            break; // torn: the line never got its end
        const QByteArrayView line = QByteArrayView(journal).sliced(start, end - start);
        start = end + 1;
        if (line.startsWith(putTag)) {
            if (const std::optional<Transcript> record = decodeRecord(line.sliced(putTag.size())))
                put(items, *record, added);
        } else if (line.startsWith(deleteTag)) {
            const QUuid id = QUuid::fromString(line.sliced(deleteTag.size()));
            if (!id.isNull())
                items.removeIf([&](const Transcript &t) { return t.id == id; });
        }
    }
    if (added && items.size() > maximumCount)
        items.erase(items.begin() + maximumCount, items.end());
    return items != before;
}

} // namespace quorvel
