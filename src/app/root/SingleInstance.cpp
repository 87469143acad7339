#include "app/root/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtDebug>

#include <unistd.h>

namespace quorvel {
namespace {

// How long a later launch keeps trying to reach the first: 40 x 50 ms.
constexpr int askAttempts = 40;
constexpr int askPauseMs = 50;

} // namespace

SingleInstance::SingleInstance(QString folder, QString name, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_name(std::move(name)),
      m_lock(QDir(m_folder).filePath(m_name + QStringLiteral(".lock")))
{
    // Only a lock whose process is gone is stale, never one that is merely old: the application runs
    // for days.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::standardFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".socket"));
}

QString SingleInstance::lockPath() const
{
    return m_lock.fileName();
}

bool SingleInstance::ownerIsRunning() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    // Unreadable, garbage, no process number or process 0: nobody owns it.
    if (!m_lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    // The number of this very process: left by an earlier run whose number came round again.
    if (pid == QCoreApplication::applicationPid())
        return false;
    // QLockFile has already found the process running under the program's name; a process of another
    // user is not ours either (our runtime folder is ours alone).
    const QFileInfo process(QStringLiteral("/proc/%1").arg(pid));
    return !process.exists() || process.ownerId() == ::getuid();
}

bool SingleInstance::claim()
{
    QDir().mkpath(m_folder);
    // tryLock removes a stale lock (its process no longer runs) and takes it.
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError) {
            if (ownerIsRunning())
                return false;
            // A lock no running Quorvel of this user holds. Removing it fails while a process holds
            // its file lock (one that has just made it and not yet written its number): that one is
            // the first instance, and this launch asks it to show its panel.
            qInfo("Single instance: taking over the lock %s, which no running Quorvel holds",
                  qPrintable(m_lock.fileName()));
            if (!m_lock.removeStaleLockFile() || !m_lock.tryLock(0))
                return false;
            listen();
            return true;
        }
        // A folder we cannot write must not keep the user from dictating: run, unguarded.
        qWarning("Single instance: cannot create the lock file %s; running without the check",
                 qPrintable(m_lock.fileName()));
        return true;
    }
    listen();
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left there belongs to a process that is gone.
    QLocalServer::removeServer(socketPath());
    if (!m_server->listen(socketPath())) {
        qWarning("Single instance: cannot listen on %s: %s", qPrintable(socketPath()),
                 qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // A peer that sends a long line without an end is not one of ours.
                if (socket->bytesAvailable() > 64)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(64);
            if (line == reopenRequest) {
                socket->write("ok\n");
                socket->flush();
                emit reopenRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

void SingleInstance::askFirstToShow(std::function<void(bool)> done)
{
    tryToAsk(askAttempts, std::make_shared<std::function<void(bool)>>(std::move(done)));
}

void SingleInstance::tryToAsk(int attemptsLeft, std::shared_ptr<std::function<void(bool)>> done)
{
    auto *socket = new QLocalSocket(this);
    auto finished = std::make_shared<bool>(false);
    auto finish = [this, socket, attemptsLeft, done, finished](bool delivered) {
        if (*finished)
            return;
        *finished = true;
        socket->deleteLater();
        if (delivered || attemptsLeft <= 1) {
            (*done)(delivered);
            return;
        }
        QTimer::singleShot(askPauseMs, this, [this, attemptsLeft, done] { tryToAsk(attemptsLeft - 1, done); });
    };
    connect(socket, &QLocalSocket::connected, socket, [socket] { socket->write(reopenRequest); });
    connect(socket, &QLocalSocket::readyRead, socket, [socket, finish] {
        if (socket->canReadLine())
            finish(socket->readLine(16) == QByteArrayLiteral("ok\n"));
    });
    connect(socket, &QLocalSocket::errorOccurred, socket, [finish](QLocalSocket::LocalSocketError) { finish(false); });
    connect(socket, &QLocalSocket::disconnected, socket, [finish] { finish(false); });
    socket->connectToServer(socketPath());
}

} // namespace quorvel
