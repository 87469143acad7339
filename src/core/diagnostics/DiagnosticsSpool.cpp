/*
 * Manages a folder of crash and hang records shared by several processes. open() claims a session
 * by creating an empty crash file and taking an flock on it, and keeps the descriptor, and with it
 * the lock, until destruction. pendingRecords lists the records of other sessions, skips any
 * session whose crash file is still locked, and orders the rest by start time. take reads one
 * record and deletes it. The lock, not the file's existence, tells whether a session is alive, so
 * the records of a process that died remain for a later launch.
 */
#include "core/diagnostics/DiagnosticsSpool.h"

#include "BuildConfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <tuple>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

const QString crashSuffix = QStringLiteral(".crash");
const QString hangSuffix = QStringLiteral(".hang");

// "<pid>-<ms>-<n>" sorts by start time first, then by process, then by the order within the process.
std::tuple<qint64, qint64, qint64> sessionOrder(const QString &session)
{
    // For example, "812-1700-0" and "90-1700-1" compare as (1700, 812, 0) against (1700, 90, 1),
    // so the session of pid 90 sorts after that of pid 812.
    return {session.section(u'-', 1, 1).toLongLong(), session.section(u'-', 0, 0).toLongLong(),
            session.section(u'-', 2, 2).toLongLong()};
}

// Sessions of one process started in the same millisecond still get names of their own.
std::atomic<int> sessionsStarted{0};

// The files of one session: the crash path (empty when there is none) and the hangs keyed by
// sequence, which QMap keeps in numeric order.
struct SessionFiles {
    QString crash;
    QMap<int, QString> hangs;
};

} // namespace

DiagnosticsSpool::DiagnosticsSpool(QString folder) : m_folder(std::move(folder)) {}

DiagnosticsSpool::~DiagnosticsSpool()
{
    // The spool was never opened, or the claim failed: no lock is held and nothing needs cleaning.
    if (m_descriptor < 0)
        return;
    // A process that ends normally leaves no empty record behind.
    struct stat info {};
    // A non-empty file holds the crash handler's record and is kept for a later launch. Closing
    // the descriptor releases the flock.
    if (::fstat(m_descriptor, &info) == 0 && info.st_size == 0)
        QFile::remove(m_crashRecordPath);
    ::close(m_descriptor);
}

QString DiagnosticsSpool::defaultFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString app = build::isDevelopmentBuild ? QStringLiteral("Quorvel Dev") : QStringLiteral("Quorvel");
    return data + u'/' + app + QStringLiteral("/diagnostics");
}

bool DiagnosticsSpool::open()
{
    if (m_descriptor >= 0)
        return true;
    if (!QDir().mkpath(m_folder))
        return false;
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString session = QStringLiteral("%1-%2-%3")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QDateTime::currentMSecsSinceEpoch())
                                .arg(sessionsStarted++);
    const QString finalPath = m_folder + u'/' + session + crashSuffix;
    // The file is locked under a name nobody else looks at and only then given its real name, so another
    // process never sees it unlocked and takes it for the leftover of an ended session. link() rather
    // than rename(): it never replaces a record that happens to have the same name.
    const QByteArray claim = QFile::encodeName(finalPath + QStringLiteral(".claim"));
    // O_EXCL makes the open fail when a claim file of that name already exists, rather than
    // sharing it.
    const int descriptor = ::open(claim.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // link fails if the final name already exists, which leaves that record untouched.
    const bool claimed = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
                         && ::link(claim.constData(), QFile::encodeName(finalPath).constData()) == 0;
    ::unlink(claim.constData());
    if (!claimed) {
        ::close(descriptor);
        return false;
    }
    m_session = session;
    m_crashRecordPath = finalPath;
    m_descriptor = descriptor;
    return true;
}

QString DiagnosticsSpool::hangRecordPath(const QString &folder, const QString &session, int sequence)
{
    return folder + u'/' + session + u'.' + QString::number(sequence) + hangSuffix;
}

bool DiagnosticsSpool::isSessionAlive(const QString &crashRecordPath)
{
    const int descriptor = ::open(QFile::encodeName(crashRecordPath).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // Only EWOULDBLOCK counts as alive, because it means another holder has the lock. If the probe
    // gets the lock, or flock fails for another reason, the session counts as ended.
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor); // also drops the probe's own lock
    return locked;
}

QStringList DiagnosticsSpool::pendingRecords() const
{
    QMap<QString, SessionFiles> sessions;
    const QDir dir(m_folder);
    const QStringList names = dir.entryList({u'*' + crashSuffix, u'*' + hangSuffix}, QDir::Files);
    for (const QString &name : names) {
        // The session is the part of the name before the first dot.
        const QString session = name.section(u'.', 0, 0);
        if (session.isEmpty() || session == m_session)
            continue;
        // A name such as "s.x.crash" has the session "s" but is not "s.crash", so it is ignored.
        if (name.endsWith(crashSuffix) && name == session + crashSuffix) {
            sessions[session].crash = dir.filePath(name);
        } else if (name.endsWith(hangSuffix)) {
            bool ok = false;
            const int sequence = name.section(u'.', 1, 1).toInt(&ok);
            // The name must rebuild exactly from the parsed sequence. "s.01.hang" parses to 1 and
            // rebuilds as "s.1.hang", so it is ignored.
            if (ok && name == session + u'.' + QString::number(sequence) + hangSuffix)
                sessions[session].hangs.insert(sequence, dir.filePath(name));
        }
    }

    QStringList order = sessions.keys();
    // Sorted numerically by sessionOrder. QMap's key order is string order, which would put "10-…"
    // before "9-…".
    std::sort(order.begin(), order.end(),
              [](const QString &a, const QString &b) { return sessionOrder(a) < sessionOrder(b); });

    QStringList records;
    for (const QString &session : order) {
        const SessionFiles &files = sessions[session];
        // A session whose crash file is still locked is running, and all its files, hangs
        // included, are left alone. A session with only hang files has no lock to probe and counts
        // as ended.
        if (!files.crash.isEmpty() && isSessionAlive(files.crash))
            continue;
        records += files.hangs.values();
        if (files.crash.isEmpty())
            continue;
        // An empty crash file means the session ended without crashing, so the file is removed
        // instead of delivered.
        if (QFileInfo(files.crash).size() == 0)
            QFile::remove(files.crash);
        else
            records += files.crash;
    }
    return records;
}

std::optional<QByteArray> DiagnosticsSpool::take(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    std::optional<QByteArray> contents;
    // Checking the size first avoids reading a large file. Reading maxBytes + 1 catches a file
    // that grew after the check.
    if (file.open(QIODevice::ReadOnly) && file.size() <= maxBytes) {
        QByteArray data = file.read(maxBytes + 1);
        if (!data.isEmpty() && data.size() <= maxBytes)
            contents = std::move(data);
    }
    file.close();
    // The file is removed even when it was unreadable, empty or too large.
    QFile::remove(path);
    return contents;
}

bool DiagnosticsSpool::writeRecord(const QString &path, const QByteArray &contents)
{
    // QSaveFile writes into a temporary file and commit() moves it into place, so a reader never
    // sees a half-written record.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(contents) == contents.size() && file.commit();
}

} // namespace quorvel
