#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quorvel::test {

// A GNOME keyring with an unlocked login collection on the current session bus (the test desktop's),
// keeping its files in a folder of its own. It leaves with the bus.
class PrivateKeyring {
public:
    PrivateKeyring();
    bool isRunning() const { return m_running; }
    QString failure() const { return m_failure; }

private:
    QTemporaryDir m_home;
    bool m_running = false;
    QString m_failure;
};

} // namespace quorvel::test
