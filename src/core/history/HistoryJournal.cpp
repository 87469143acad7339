/*
 * Keeps an append-only journal of changes, "history.journal", whose lines put a whole encoded
 * record or delete one by id. load reads the whole lines and cuts off a torn tail, append adds one
 * line, clear empties the file, and fold replays the lines in order onto a list of transcripts.
 * m_mayEndInsideLine records that the file may end without a newline, so the next append starts
 * one; a complete append or a successful clear resets it.
 */
#include "core/history/HistoryJournal.h"

#include "base/JsonFormat.h"
#include "core/history/HistoryCodec.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

const QByteArray putTag = QByteArrayLiteral("P ");
const QByteArray deleteTag = QByteArrayLiteral("D ");

std::optional<Transcript> decodeRecord(QByteArrayView json)
{
    // The record is wrapped in brackets so decodeHistory can read it as an array, with spare
    // capacity for readingPadding so it is read in place.
    QByteArray array;
    array.reserve(json.size() + 2 + readingPadding);
    array += '[';
    array += json;
    array += ']';
    DecodedHistory decoded = decodeHistory(array);
    // A line holding two objects, such as "{...},{...}", gives two items and is rejected like an
    // unreadable one.
    if (decoded.damaged || decoded.items.size() != 1)
        return std::nullopt;
    return decoded.items.first();
}

// A record whose id is present replaces it in place; otherwise it goes before the first item not
// newer than it. For dates 30, 20, 10, a new 20 lands at index 1, before the old 20.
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

QByteArray HistoryJournal::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // One that exists but cannot be read may end anywhere.
        m_mayEndInsideLine = file.exists();
        return {};
    }
    QByteArray bytes = file.readAll();
    file.close();
    // With no newline at all, whole is 0 and the entire content counts as torn.
    const qsizetype whole = bytes.lastIndexOf('\n') + 1;
    if (whole == bytes.size())
        return bytes;
    bytes.truncate(whole);
    if (!QFile::resize(m_path, whole)) {
        qWarning("History: the torn end of the journal could not be cut off; the next change starts a new line");
        m_mayEndInsideLine = true;
    }
    return bytes;
}

std::optional<QString> HistoryJournal::append(const QByteArray &line)
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return qt_error_string(errno);
    // The size before writing is what a failed, partly written line is cut back to.
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const QString error = qt_error_string(errno);
        ::close(fd);
        return error;
    }
    const QByteArray bytes = m_mayEndInsideLine ? '\n' + line : line;
    // The whole line in one write where the kernel allows, at the end of the file whoever else appends;
    // the rest of a short write follows it.
    qsizetype written = 0;
    std::optional<QString> error;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes is reported as a full disk, so the loop cannot spin.
            error = qt_error_string(n < 0 ? errno : ENOSPC);
            break;
        }
        written += n;
    }
    if (!error) {
        m_mayEndInsideLine = false;
    } else if (written > 0 && ::ftruncate(fd, status.st_size) != 0) {
        // What got written stays, and the next change must not join it.
        m_mayEndInsideLine = true;
    }
    ::close(fd);
    return error;
}

void HistoryJournal::clear()
{
    // A truncation, not a removal: the folder's entries stay as they are.
    if (QFile::exists(m_path) && QFile::resize(m_path, 0))
        m_mayEndInsideLine = false;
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
    // The copy lets the result report a real change, so a put of an identical record returns
    // false.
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
            // A malformed id reads as a null UUID and the line is skipped.
            const QUuid id = QUuid::fromString(line.sliced(deleteTag.size()));
            if (!id.isNull())
                items.removeIf([&](const Transcript &t) { return t.id == id; });
        }
    }
    // Trimming happens only after an insertion; it drops the items past maximumCount from the end
    // of the list.
    if (added && items.size() > maximumCount)
        items.erase(items.begin() + maximumCount, items.end());
    return items != before;
}

} // namespace quorvel
