#pragma once

#include "PrivateXServer.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace quorvel::test {

// A desktop of the test's own: an Xvfb, a session bus with its runtime folder (so the accessibility
// bus the session starts is private too) and, once the application object exists, a window manager.
// The environment of the process points at them, so Qt and the seams connect there.
class TestDesktop {
public:
    // Starts the server and the bus and sets DISPLAY, XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS.
    TestDesktop();
    ~TestDesktop();

    bool isRunning() const { return m_server.isRunning() && m_busPid > 0; }
    QString failure() const;
    PrivateXServer &server() { return m_server; }
    // Needs the application object; true once the window manager runs.
    bool startWindowManager();

    static TestDesktop *current();

private:
    PrivateXServer m_server;
    QTemporaryDir m_runtime;
    qint64 m_busPid = -1;
    std::unique_ptr<QProcess> m_windowManager;
};

} // namespace quorvel::test
