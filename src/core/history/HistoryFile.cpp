#include "core/history/HistoryFile.h"

#include "base/PrivateFiles.h"
#include "core/history/HistoryCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

HistoryFile::HistoryFile(const QString &folder)
    : m_folder(folder), m_path(QDir(folder).filePath(QStringLiteral("history.json")))
{
    makePrivateFolder(folder);
}

HistoryFile::ReadResult HistoryFile::read() const
{
    if (!QFileInfo::exists(m_path))
        return {};
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {ReadStatus::failed, {}, file.errorString()};
    // Read in place, with room for the JSON reader's padding, so that the file is held in memory once.
    const qint64 size = file.size();
    QByteArray bytes;
    bytes.reserve(size + readingPadding);
    bytes.resize(size);
    const qint64 got = file.read(bytes.data(), size);
    if (got < 0)
        return {ReadStatus::failed, {}, file.errorString()};
    bytes.truncate(got);
    // A file that grew while being read is read to its end the ordinary way.
    if (!file.atEnd())
        bytes += file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {ReadStatus::failed, {}, file.errorString()};
    return {ReadStatus::read, std::move(bytes), {}};
}

QString HistoryFile::backupName(const QDateTime &now, int attempt)
{
    const QDateTime local = now.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    QString name = QStringLiteral("history-broken-") + QString::number(date.year()) + u'-' + twoDigits(date.month()) +
                   u'-' + twoDigits(date.day()) + u'-' + twoDigits(time.hour()) + twoDigits(time.minute()) +
                   twoDigits(time.second());
    if (attempt > 1)
        name += u'-' + QString::number(attempt);
    return name + QStringLiteral(".json");
}

HistoryFile::BackupResult HistoryFile::backup(const QByteArray &bytes, const QDateTime &now, TakenName onTaken) const
{
    const QDir folder(m_folder);
    QString lastError;
    for (int attempt = 1; attempt <= backupNameAttempts; ++attempt) {
        const QString name = backupName(now, attempt);
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, privateFilePermissions)) {
            lastError = file.errorString();
            if (onTaken == TakenName::tryNext && file.exists())
                continue;
            return {std::nullopt, lastError};
        }
        // The backup may become the only copy of these records once the history file is rewritten, so it
        // reaches the disk before that can happen.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            lastError = file.errorString();
            file.remove();
            return {std::nullopt, lastError};
        }
        if (::fsync(file.handle()) != 0) {
            lastError = qt_error_string(errno);
            file.remove();
            return {std::nullopt, lastError};
        }
        file.close();
        return {name, {}};
    }
    return {std::nullopt, lastError};
}

std::optional<QString> HistoryFile::write(const QByteArray &bytes) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // QSaveFile gives a new file the umask's permissions and a replaced one the old file's.
    if (!restrictToOwner(file)) {
        const QString error = qt_error_string(errno);
        file.cancelWriting();
        return error;
    }
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    // The commit syncs the new file before it renames it over the old one, so the file on disk is the
    // old one or the new one, whole.
    if (!file.commit())
        return file.errorString();
    // The rename itself is durable once the folder is synced.
    const int folder = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return qt_error_string(errno);
    const bool synced = ::fsync(folder) == 0;
    const QString error = synced ? QString() : qt_error_string(errno);
    ::close(folder);
    if (!synced)
        return error;
    return std::nullopt;
}

} // namespace quorvel
