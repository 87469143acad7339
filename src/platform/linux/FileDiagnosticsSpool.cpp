#include "platform/linux/FileDiagnosticsSpool.h"

#include "platform/linux/CrashHandler.h"
#include "platform/linux/GlibMainLoopWatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace quorvel {

namespace {

const QString crashSuffix = QStringLiteral(".crash");
const QString hangSuffix = QStringLiteral(".hang");

// "<pid>-<ms>-<n>" sorts by start time first, then by process, then by the order within the process.
std::tuple<qint64, qint64, qint64> sessionOrder(const QString &session)
{
    return {session.section(u'-', 1, 1).toLongLong(), session.section(u'-', 0, 0).toLongLong(),
            session.section(u'-', 2, 2).toLongLong()};
}

// Sessions of one process started in the same millisecond still get names of their own.
std::atomic<int> sessionsStarted{0};

struct SessionFiles {
    QString crash;
    QMap<int, QString> hangs;
};

constexpr mode_t privateFolderMode = 0700;

// Makes the folder and every missing parent 0700 (as the XDG base directory rules ask), and sets the
// folder itself to 0700 also when an older version left it open to others. False when it cannot be made.
bool makePrivateFolder(const QString &folder)
{
    const QString parent = QFileInfo(folder).path();
    if (!QFileInfo::exists(parent) && parent != folder && !makePrivateFolder(parent))
        return false;
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), privateFolderMode) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // A folder that cannot be closed to others (not ours) still takes records: they are 0600 themselves.
    if ((info.st_mode & 0777) != privateFolderMode)
        ::chmod(path.constData(), privateFolderMode);
    return true;
}

} // namespace

FileDiagnosticsSpool::FileDiagnosticsSpool(const QString &folder) : m_folder(QFileInfo(folder).absoluteFilePath()) {}

FileDiagnosticsSpool::~FileDiagnosticsSpool()
{
    // The handler writes into the file that closes below.
    if (m_armedCrashHandler)
        CrashHandler::uninstall();
    if (m_descriptor < 0)
        return;
    // A process that ends normally leaves no empty record behind.
    struct stat info {};
    if (::fstat(m_descriptor, &info) == 0 && info.st_size == 0)
        QFile::remove(m_crashRecordPath);
    ::close(m_descriptor);
}

bool FileDiagnosticsSpool::open()
{
    if (m_descriptor >= 0)
        return true;
    if (!makePrivateFolder(m_folder))
        return false;

    const QString session = QStringLiteral("%1-%2-%3")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QDateTime::currentMSecsSinceEpoch())
                                .arg(sessionsStarted++);
    const QString finalPath = m_folder + u'/' + session + crashSuffix;
    // The file is locked under a name nobody else looks at and only then given its real name, so another
    // process never sees it unlocked and takes it for the leftover of an ended session. link() rather
    // than rename(): it never replaces a record that happens to have the same name.
    const QByteArray claim = QFile::encodeName(finalPath + QStringLiteral(".claim"));
    const int descriptor = ::open(claim.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const bool claimed = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
                         ::link(claim.constData(), QFile::encodeName(finalPath).constData()) == 0;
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

bool FileDiagnosticsSpool::armCrashHandler(const QByteArray &appVersion)
{
    if (m_descriptor < 0 || m_armedCrashHandler)
        return false;
    m_armedCrashHandler = CrashHandler::install(m_descriptor, appVersion);
    return m_armedCrashHandler;
}

QString FileDiagnosticsSpool::writeHangRecord(int sequence, const QByteArray &contents)
{
    const QString path = hangRecordPath(m_folder, m_session, sequence);
    return writeRecord(path, contents) ? path : QString();
}

bool FileDiagnosticsSpool::watchMainLoop(MainLoopObserver *observer)
{
    return watchGlibMainLoop(observer);
}

QString FileDiagnosticsSpool::hangRecordPath(const QString &folder, const QString &session, int sequence)
{
    return folder + u'/' + session + u'.' + QString::number(sequence) + hangSuffix;
}

bool FileDiagnosticsSpool::isSessionAlive(const QString &crashRecordPath)
{
    const int descriptor = ::open(QFile::encodeName(crashRecordPath).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor); // also drops the probe's own lock
    return locked;
}

QStringList FileDiagnosticsSpool::pendingRecords() const
{
    QMap<QString, SessionFiles> sessions;
    const QDir dir(m_folder);
    const QStringList names = dir.entryList({u'*' + crashSuffix, u'*' + hangSuffix}, QDir::Files);
    for (const QString &name : names) {
        const QString session = name.section(u'.', 0, 0);
        if (session.isEmpty() || session == m_session)
            continue;
        if (name.endsWith(crashSuffix) && name == session + crashSuffix) {
            sessions[session].crash = m_folder + u'/' + name;
        } else if (name.endsWith(hangSuffix)) {
            bool ok = false;
            const int sequence = name.section(u'.', 1, 1).toInt(&ok);
            if (ok && name == session + u'.' + QString::number(sequence) + hangSuffix)
                sessions[session].hangs.insert(sequence, m_folder + u'/' + name);
        }
    }

    QStringList order = sessions.keys();
    std::sort(order.begin(), order.end(),
              [](const QString &a, const QString &b) { return sessionOrder(a) < sessionOrder(b); });

    QStringList records;
    for (const QString &session : order) {
        const SessionFiles &files = sessions[session];
        if (!files.crash.isEmpty() && isSessionAlive(files.crash))
            continue;
        records += files.hangs.values();
        if (files.crash.isEmpty())
            continue;
        if (QFileInfo(files.crash).size() == 0)
            QFile::remove(files.crash);
        else
            records += files.crash;
    }
    return records;
}

std::optional<QByteArray> FileDiagnosticsSpool::take(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    std::optional<QByteArray> contents;
    if (file.open(QIODevice::ReadOnly) && file.size() <= maxBytes) {
        QByteArray data = file.read(maxBytes + 1);
        if (!data.isEmpty() && data.size() <= maxBytes)
            contents = std::move(data);
    }
    file.close();
    QFile::remove(path);
    return contents;
}

bool FileDiagnosticsSpool::writeRecord(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(contents) == contents.size() && file.commit();
}

} // namespace quorvel
