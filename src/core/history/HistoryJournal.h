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
class HistoryJournal {
public:
    explicit HistoryJournal(const QString &folder);

    const QString &path() const { return m_path; }

    // Appends the line (its own file opened for appending, 0600), no sync. Answers the reason of a failure.
    std::optional<QString> append(const QByteArray &line) const;
    // The journal's bytes; empty when there is none or it cannot be read.
    QByteArray read() const;
    // Empties the journal.
    void clear() const;

    // The line of a put of `record` (its history-file form) and of a delete.
    static QByteArray putLine(const QByteArray &record);
    static QByteArray deleteLine(const QUuid &id);

    // Applies the journal's changes to `items`, in order, then cuts the list to `maximumCount` when a put
    // added a record. A line without its line feed (the last one, torn by a crash or a power loss) and a
    // line that cannot be read are left out. Answers whether `items` changed.
    static bool fold(QList<Transcript> &items, const QByteArray &journal, qsizetype maximumCount);

private:
    QString m_path;
};

} // namespace quorvel
