/*
 * Starts a gnome-keyring-daemon whose home is a temporary folder and which runs only the secrets
 * component, then records whether it came up. The daemon is run twice with the same environment:
 * first with --unlock, which is given the password on its input, then with --start. Both runs must
 * exit with status 0 within their time limits, and the second is skipped when the first fails.
 */
#include "PrivateKeyring.h"

#include <QProcess>

namespace quorvel::test {

PrivateKeyring::PrivateKeyring()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_DATA_HOME both point into the temporary folder, so the keyring's files are
    // written there.
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    auto run = [&](const QStringList &arguments, const QByteArray &input) {
        QProcess daemon;
        daemon.setProcessEnvironment(env);
        daemon.start(QStringLiteral("gnome-keyring-daemon"), arguments);
        if (!daemon.waitForStarted(10000))
            return false;
        daemon.write(input);
        // Closing the write channel ends the input, so the daemon does not wait for more.
        daemon.closeWriteChannel();
        return daemon.waitForFinished(20000) && daemon.exitCode() == 0;
    };
    // A non-empty password: with an empty one no login collection is made and every store asks a prompter.
    m_running = run({QStringLiteral("--unlock"), QStringLiteral("--components=secrets")}, "quorvel-test") &&
                run({QStringLiteral("--start"), QStringLiteral("--components=secrets")}, {});
    if (!m_running)
        m_failure = QStringLiteral("gnome-keyring-daemon did not start (package gnome-keyring)");
}

} // namespace quorvel::test
