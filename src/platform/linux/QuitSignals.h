#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorvel {

// Turns SIGTERM (the session ending at logout, `kill`) and SIGINT (Ctrl+C in a terminal) into a Qt
// signal on the main thread, so the application can end a running dictation before it quits instead
// of dying with it. The handler only writes the signal's number into a socket pair (the one thing a
// signal handler may safely do); a socket notifier reads it on the main thread. One per process; the
// previous actions come back when it goes.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

    // False when the socket pair or the handlers could not be set up: the signals then end the
    // process as they would by default.
    bool isInstalled() const { return m_installed; }

signals:
    void quitRequested(int signalNumber);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace quorvel
