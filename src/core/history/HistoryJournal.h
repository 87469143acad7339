#pragma once

#include "core/history/Transcript.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// "history.journal" beside the history file: the changes made since the file was last saved durably,
// one line each, in the order they were made. A change is appended (written, not synced) before the
// operation that made it returns, so it reaches the kernel at once; the whole file is then saved, with
// its sync, off the main thread, and the journal is emptied once a durable file holds everything in it.
// At the next load whatever the journal still holds is folded into what the file gave.
//
// A line is "P " and a record in the history file's own form (a put: the record as it is now), or
// "D " and a record's identifier (a delete), and ends with a line feed. A put of a record the history
// already has replaces it in place; of one it lacks, goes in at its date's place (newest first).
//
// A line is never joined to the remains of another: a crash, a power loss or a write cut short can
// leave the journal ending inside a line, and a line appended right after those bytes would form one
// line with them that no fold can read. So the journal is cut back to its last whole line when it is
// loaded and when an append fails part-way; where a cut fails, the next append starts a new line.
class HistoryJournal {
public:
    explicit HistoryJournal(const QString &folder);

    const QString &path() const { return m_path; }

    // The journal left behind, up to the end of its last whole line; the bytes after that are cut off
    // the file. Empty when there is none or it cannot be read. Call it once, before the first append.
    QByteArray load();
    // Appends the line (its own file opened for appending, 0600), no sync. On a failure the file is cut
    // back to where it ended before; answers the reason.
    std::optional<QString> append(const QByteArray &line);
    // Empties the journal.
    void clear();

    // The line of a put of `record` (its history-file form) and of a delete.
    static QByteArray putLine(const QByteArray &record);
    static QByteArray deleteLine(const QUuid &id);

    // Applies the journal's changes to `items`, in order, then cuts the list to `maximumCount` when a put
    // added a record. A line without its line feed (the last one, torn by a crash or a power loss) and a
    // line that cannot be read are left out. Answers whether `items` changed.
    static bool fold(QList<Transcript> &items, const QByteArray &journal, qsizetype maximumCount);

private:
    QString m_path;
    // The file may end inside a line that could not be cut off: the next append starts a new line first.
    // An empty line that this may leave is read as nothing.
    bool m_mayEndInsideLine = false;
};

} // namespace quorvel
