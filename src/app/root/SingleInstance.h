#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace quorvel {

// One application per user session. The first process takes a lock file and listens on a local
// socket beside it, both in the user's runtime folder; a later launch finds the lock taken and asks the
// first, over the socket, to show its panel. The lock is taken before anything else is loaded, so a
// later launch never reads the history or the settings. A lock that no running Quorvel of this user
// holds (its process is gone after a crash or a kill, or the file is unreadable, garbage or names
// process 0) is stale and taken over. Main thread.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` holds "<name>.lock" and the socket "<name>.socket"; the standard one is the runtime folder.
    SingleInstance(QString folder, QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The runtime folder of this user (XDG_RUNTIME_DIR, or Qt's private fallback).
    static QString standardFolder();

    // Takes the lock; true when no other live process holds it (also when no lock file can be made at
    // all: the check then gives way). The first process then listens.
    bool claim();
    // Whether claim() won and the socket listens.
    bool isListening() const;

    // A later launch: asks the process holding the lock to show its panel, retrying for a while (the
    // first may have taken the lock and not yet be listening). `done` runs once on the main thread with
    // whether the request was delivered. Never blocks.
    void askFirstToShow(std::function<void(bool delivered)> done);

    QString socketPath() const;
    QString lockPath() const;

    // The request a later launch sends.
    static inline const QByteArray reopenRequest = QByteArrayLiteral("reopen\n");

signals:
    // A later launch asked for the panel.
    void reopenRequested();

private:
    // Whether the lock names a process that may be a running Quorvel of this user.
    bool ownerIsRunning() const;
    void listen();
    void acceptConnections();
    void tryToAsk(int attemptsLeft, std::shared_ptr<std::function<void(bool)>> done);

    QString m_folder;
    QString m_name;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace quorvel
