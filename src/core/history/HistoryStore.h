#pragma once

#include "BuildConfig.h"
#include "base/Clock.h"
#include "core/history/HistoryEncoder.h"
#include "core/history/HistoryFile.h"
#include "core/history/HistoryJournal.h"
#include "core/history/HistoryProblem.h"
#include "core/history/HistorySaveQueue.h"
#include "core/history/Transcript.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>

namespace quorvel {

// The history of dictations, newest first, kept in "history.json". The file is read once, at creation,
// and written whole after every change, so nothing needs saving at quit. Trouble with the file never
// reaches the caller as an error: it becomes `problem`, which the panel shows.
//
// Every change is appended to the journal (HistoryJournal) before the operation returns: written, not
// synced, so a crash of the program right after keeps it. The whole file is then saved (temporary file,
// sync, rename, sync of the folder) by the save queue, which the application runs on a worker thread:
// saves run one after another, one overtaken by a newer one is skipped, and the journal is emptied
// only when the save of the newest state has reached the disk. The load folds a journal left behind
// into what the file gave.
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
    // Saves run at once, inside each operation (InlineSaveQueue).
    HistoryStore(const std::optional<QString> &folder, const Clock &clock, QObject *parent = nullptr);
    // Saves run where `saves` runs them (WorkerSaveQueue: off the calling thread).
    HistoryStore(const std::optional<QString> &folder, const Clock &clock, std::unique_ptr<HistorySaveQueue> saves,
                 QObject *parent = nullptr);
    ~HistoryStore() override;

    // The generic data folder + "Quorvel" ("Quorvel Dev" for a development build).
    static QString standardFolder(bool developmentBuild = build::isDevelopmentBuild);

    const QList<Transcript> &items() const { return m_items; }
    const std::optional<Problem> &problem() const { return m_problem; }
    // The history file's path, when the store has one.
    std::optional<QString> fileURL() const;
    // A save has been handed to the save queue and has not reported back yet.
    bool isSaving() const { return m_savesRunning > 0; }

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
    struct SaveOutcome {
        enum class Failure { none, copy, write };
        Failure failure = Failure::none;
        QString reason;
        // A newer save was queued behind this one, which wrote nothing.
        bool superseded = false;
        // The name of the backup the save made of a file that was not read whole.
        std::optional<QString> backupName;
    };
    // The file work of one save, on the queue's thread: only copies, and the two shared flags.
    static SaveOutcome writeFile(const HistoryFile &file, const QByteArray &bytes, quint64 generation,
                                 const std::atomic<quint64> &latest, std::atomic<bool> &unreadRecords,
                                 const QDateTime &now);

    void load();
    void loadFile();
    // Journals the change (a line of HistoryJournal), then hands the whole list to the save queue.
    void save(const QByteArray &journalLine);
    void saveEnded(quint64 generation, const SaveOutcome &outcome);
    void setProblem(const std::optional<Problem> &problem);

    const Clock &m_clock;
    std::optional<HistoryFile> m_file;
    std::optional<HistoryJournal> m_journal;
    std::unique_ptr<HistorySaveQueue> m_saves;
    // The newest save handed out; the queue's thread reads it to skip an overtaken save.
    std::shared_ptr<std::atomic<quint64>> m_latestSave = std::make_shared<std::atomic<quint64>>(0);
    int m_savesRunning = 0;
    HistoryEncoder m_encoder;
    QList<Transcript> m_items;
    std::optional<Problem> m_problem;
    // What is wrong with the file itself (from the load or a backup); shown again once a failed save is
    // followed by a successful one.
    std::optional<Problem> m_fileProblem;
    // The file holds records that were not read and of which no copy exists yet. Set by the load; from
    // then on read and cleared by the saves alone, on the queue's thread.
    std::shared_ptr<std::atomic<bool>> m_unreadRecords = std::make_shared<std::atomic<bool>>(false);
};

} // namespace quorvel
