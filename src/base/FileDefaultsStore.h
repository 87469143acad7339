#pragma once

#include "base/DefaultsStore.h"
#include "base/FileLock.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace quorvel {

// The live defaults store: one JSON file (by default ~/.config/Quorvel/<bundle id>.json) holding every
// value with its kind, readable by the user alone.
//
// A write of the value the store already holds for the key (as of its last read) touches nothing. Any
// other write changes its own key and nothing else: under a lock file ("<file>.lock") it reads the file as
// it is then, puts in or removes that one entry, and replaces the file atomically, synced before the
// call returns. So a key written by another process meanwhile survives, and an entry this store cannot
// decode stays in the file, unchanged, until its own key is written. What cannot be read counts as
// absent; a file that is not a JSON object at all is copied aside ("<name>-broken.json") before a
// write replaces it.
class FileDefaultsStore final : public DefaultsStore {
public:
    explicit FileDefaultsStore(QString filePath, FileLock::Timing lockTiming = {});

    // ~/.config/Quorvel/<bundle identifier>.json
    static QString standardPath();
    // The process-wide store at standardPath(), created on first use. Only the main thread writes it.
    static FileDefaultsStore &standard();

    // The values as of the last read of the file: at creation, and at each write.
    std::optional<DefaultsValue> value(const QString &key) const override;
    void setValue(const QString &key, const DefaultsValue &value) override;
    void remove(const QString &key) override;

    QString filePath() const { return m_path; }
    QString lockPath() const { return m_path + QStringLiteral(".lock"); }
    // Whether the last write reached the disk; a failed write keeps the value in memory, and the next
    // write of any key takes it to the file too.
    bool lastWriteSucceeded() const { return m_lastWriteOk; }

private:
    enum class ReadOutcome { read, missing, notAnObject, failed };
    ReadOutcome readFile(QJsonObject &object, QByteArray &bytes) const;
    // Puts the pending entries into the file (none removes the key). False when the file was left as
    // it was; they stay pending then, and go with the next write.
    bool writePending();
    bool keepDamagedCopy(const QByteArray &bytes) const;
    bool replaceFile(const QJsonObject &object) const;
    void write(const QString &key, const std::optional<DefaultsValue> &value);

    QString m_path;
    FileLock::Timing m_lockTiming;
    QMap<QString, DefaultsValue> m_values;
    // Written here but not yet into the file, because the write failed.
    QMap<QString, std::optional<DefaultsValue>> m_pending;
    bool m_lastWriteOk = true;
};

} // namespace quorvel
