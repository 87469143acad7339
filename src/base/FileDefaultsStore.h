#pragma once

#include "base/DefaultsStore.h"
#include "base/FileLock.h"

#include <QMap>
#include <QString>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <semaphore>

class QJsonObject;
class QObject;
class QThread;

namespace quorvel {

// The live defaults store: one JSON file (by default ~/.config/Quorvel/<bundle id>.json) holding every
// value with its kind, readable by the user alone.
//
// A write changes the value in memory at once (every read sees it), and the file soon after, on a
// thread of the store's own ("Quorvel.settings", started by the first write that changes something):
// the calling thread never waits for the file, its lock or a sync. A write of the value the store
// already holds touches nothing. The file work runs one batch at a time, in order: under a lock file
// ("<file>.lock") it reads the file as it is then, puts in or removes the entries changed since the
// last batch (a key written twice meanwhile goes in once, with its later value) and nothing else, and
// replaces the file atomically after a checked sync. So a key written by another process meanwhile
// survives, and an entry this store cannot decode stays in the file, unchanged, until its own key is
// written. What cannot be read counts as absent; a file that is not a JSON object at all is copied
// aside ("<name>-broken.json") before a write replaces it. A batch that fails keeps its values in
// memory; they go with the next batch.
//
// Until its batch has been written, a change lives in memory only: a crash or a power loss in that
// moment (a few milliseconds, longer while another process holds the lock) loses it, never the file.
// The destructor (and so the end of the program for the standard store) waits for the writes.
//
// One thread writes and reads the store (the main thread in the application); the worker gets copies.
class FileDefaultsStore final : public DefaultsStore {
public:
    // The longest the destructor waits for the writes still to be done.
    static constexpr std::chrono::milliseconds exitWaitLimit{5000};

    explicit FileDefaultsStore(QString filePath, FileLock::Timing lockTiming = {});
    ~FileDefaultsStore() override;
    FileDefaultsStore(const FileDefaultsStore &) = delete;
    FileDefaultsStore &operator=(const FileDefaultsStore &) = delete;

    // ~/.config/Quorvel/<bundle identifier>.json
    static QString standardPath();
    // The process-wide store at standardPath(), created on first use. Only the main thread writes it.
    static FileDefaultsStore &standard();

    // The values as of the last read of the file (at creation, and at each written batch) with this
    // store's own changes since.
    std::optional<DefaultsValue> value(const QString &key) const override;
    void setValue(const QString &key, const DefaultsValue &value) override;
    void remove(const QString &key) override;

    // Blocks until every change made so far has been through a write: written, or failed and kept in
    // memory; a change an earlier batch failed to write (and no later one took) is tried once more.
    // False when `limit` passed first. For the end of the program and for tests; never in logic.
    bool waitForWrites(std::chrono::milliseconds limit = exitWaitLimit);

    QString filePath() const { return m_path; }
    QString lockPath() const { return m_path + QStringLiteral(".lock"); }
    // Whether the last batch that ended reached the disk; a failed batch keeps its values in memory, and
    // the next batch takes them to the file too.
    bool lastWriteSucceeded() const { return m_lastWriteOk; }

private:
    using Changes = QMap<QString, std::optional<DefaultsValue>>;
    // What a batch leaves: whether the file has the changes, and then the values the file holds.
    struct Outcome {
        bool written = false;
        QMap<QString, DefaultsValue> values;
    };

    enum class ReadOutcome { read, missing, notAnObject, failed };
    ReadOutcome readFile(QJsonObject &object, QByteArray &bytes) const;
    // The file work of one batch, on the worker: touches nothing but the store's path and lock timing.
    Outcome writeChanges(const Changes &changes) const;
    bool keepDamagedCopy(const QByteArray &bytes) const;
    bool replaceFile(const QJsonObject &object) const;

    void change(const QString &key, const std::optional<DefaultsValue> &value);
    // Hands the changes not yet in the file to the worker, unless a batch is under way.
    void startBatch();
    // Takes the outcome of the batch under way once it has ended; starts the next one when changes
    // came meanwhile.
    void collect();
    void startWorker();
    void stopWorker();

    QString m_path;
    FileLock::Timing m_lockTiming;
    QMap<QString, DefaultsValue> m_values;
    // Changed here but not yet handed to the worker (changes a failed batch kept among them).
    Changes m_pending;
    // The batch under way and its outcome; m_batch is invalid when none is.
    Changes m_writing;
    std::future<Outcome> m_batch;
    bool m_lastWriteOk = true;

    // The worker: it takes m_job each time m_jobReady is released, and ends when it finds none and
    // m_stopping is set. At most one batch is under way, so m_job is written only while it sleeps.
    std::unique_ptr<QThread> m_worker;
    std::packaged_task<Outcome()> m_job;
    std::counting_semaphore<> m_jobReady{0};
    std::atomic<bool> m_stopping{false};
    // Lives on the writing thread: the worker's "batch ended" reaches collect() through its event loop.
    std::unique_ptr<QObject> m_home;
};

} // namespace quorvel
