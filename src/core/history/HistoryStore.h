#pragma once

#include "BuildConfig.h"
#include "base/Clock.h"
#include "core/history/HistoryEncoder.h"
#include "core/history/HistoryFile.h"
#include "core/history/HistoryProblem.h"
#include "core/history/Transcript.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// The history of dictations, newest first, kept in "history.json". The file is read once, at creation,
// and written whole after every change, so nothing needs saving at quit. Trouble with the file never
// reaches the caller as an error: it becomes `problem`, which the panel shows.
//
// No record that was in the file is ever lost: a file that is not read whole is copied to a backup
// before anything overwrites it, and while no copy can be made the file is left alone and new records
// stay in memory.
class HistoryStore : public QObject {
    Q_OBJECT

public:
    using Problem = HistoryProblem;

    // `add` trims the list to this many records; a longer file is still read whole.
    static constexpr qsizetype maximumCount = 100;

    // Loads "history.json" from `folder`, creating the folder when it is missing. Without a folder the
    // store keeps its records in memory only. The clock dates new records and names backups; it must
    // outlive the store.
    HistoryStore(const std::optional<QString> &folder, const Clock &clock, QObject *parent = nullptr);

    // The generic data folder + "Quorvel" ("Quorvel Dev" for a development build).
    static QString standardFolder(bool developmentBuild = build::isDevelopmentBuild);

    const QList<Transcript> &items() const { return m_items; }
    const std::optional<Problem> &problem() const { return m_problem; }
    // The history file's path, when the store has one.
    std::optional<QString> fileURL() const;

    // A new record at the front: a fresh identifier, the current date, the text unchanged. A duration
    // that is not a finite number is kept as not measured.
    Transcript add(const QString &text, std::optional<double> duration, bool cancelled);
    // Appends the version to the first record with that identifier and selects it.
    std::optional<Transcript> addVersion(const Version &version, const QUuid &transcriptID);
    // Shows the given version (none: the source text); the identifier is not checked against the versions.
    std::optional<Transcript> selectVersion(const std::optional<QUuid> &versionID, const QUuid &transcriptID);
    // Removes every record with that identifier; saves also when there was none.
    void deleteTranscript(const QUuid &transcriptID);

signals:
    void itemsChanged();
    void problemChanged();

private:
    Transcript *find(const QUuid &transcriptID);
    void load();
    void save();
    bool preserveUnreadRecords();
    void setProblem(const std::optional<Problem> &problem);

    const Clock &m_clock;
    std::optional<HistoryFile> m_file;
    HistoryEncoder m_encoder;
    QList<Transcript> m_items;
    std::optional<Problem> m_problem;
    // What is wrong with the file itself (from the load or a backup); shown again once a failed save is
    // followed by a successful one.
    std::optional<Problem> m_fileProblem;
    // The file holds records that were not read and of which no copy exists yet.
    bool m_fileHoldsUnreadRecords = false;
};

} // namespace quorvel
