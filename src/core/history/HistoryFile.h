#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvel {

// The history file "history.json" in its folder, and the backups of damaged files beside it. Only file
// access lives here; what the bytes mean is HistoryCodec's, what to do about trouble HistoryStore's.
class HistoryFile {
public:
    enum class ReadStatus { missing, read, failed };
    struct ReadResult {
        ReadStatus status = ReadStatus::missing;
        QByteArray bytes;
        QString error;
    };

    struct BackupResult {
        // The backup's file name (without the folder) when it was written.
        std::optional<QString> name;
        QString error;
    };

    // What a backup does when its name is taken: fail with the system's message, or take the first free
    // name among "<name>-2.json", "<name>-3.json", ...
    enum class TakenName { fail, tryNext };

    // Creates the folder and its parents (0700); a failure here shows up later as a read or write error.
    // The file and its backups are 0600.
    explicit HistoryFile(const QString &folder);

    const QString &path() const { return m_path; }

    // The bytes come with spare capacity for the reader's padding (see decodeHistory).
    ReadResult read() const;
    // Writes the bytes into a new file named after the local time of `now`; never replaces a file.
    BackupResult backup(const QByteArray &bytes, const QDateTime &now, TakenName onTaken) const;
    // Replaces the file atomically: a reader sees the old bytes or the new ones, never a mixture. The new
    // file and the rename are on the disk before it returns (it syncs: never on the main thread).
    // Answers the reason of a failure.
    std::optional<QString> write(const QByteArray &bytes) const;

    // "history-broken-2025-03-07-094512.json" for 7 March 2025, 09:45:12 local time; from the second
    // attempt on, "-2", "-3", ... before ".json".
    static QString backupName(const QDateTime &now, int attempt = 1);

    // How many names a backup tries before it gives up.
    static constexpr int backupNameAttempts = 1000;

private:
    QString m_folder;
    QString m_path;
};

} // namespace quorvel
