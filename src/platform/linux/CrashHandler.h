#pragma once

#include <QByteArray>

namespace quorvel {

// The process's handler of fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT).
//
// On a fatal signal it writes one small JSON record (signal, code, fault address, return addresses,
// process id, version, date) into a file that was opened in advance, then restores the default action
// and raises the signal again, so the process still dies as it would have. The handler only uses
// async-signal-safe calls and memory prepared at installation, and runs on an alternate stack so that
// a stack overflow of the main thread is recorded too (other threads have no alternate stack).
//
// Signal dispositions are process-wide, so there is one handler per process.
class CrashHandler {
public:
    // Installs the handler writing into recordDescriptor (kept open by the caller for as long as the
    // handler is installed). False when a handler is already installed or a system call fails.
    static bool install(int recordDescriptor, const QByteArray &appVersion);
    // Restores the signal actions that were in place before install.
    static void uninstall();
    static bool isInstalled();
};

} // namespace quorvel
