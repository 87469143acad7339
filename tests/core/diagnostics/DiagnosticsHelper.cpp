// A process that crashes or hangs on request, so that the tests see what a real one leaves behind.
//   diagnostics_test_helper crash <spool folder> <SIGSEGV|SIGBUS|SIGILL|SIGFPE|SIGABRT|overflow>
//   diagnostics_test_helper hang <spool folder>

#include "core/diagnostics/HangWatchdog.h"
#include "platform/linux/FileDiagnosticsSpool.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace quorvel;

namespace {

const QByteArray helperVersion = "9.9-test";

// Each call keeps a 4096-byte volatile array, so the stack grows by at least a page per level. The
// addition after the call means the call cannot be turned into a jump, so the recursion runs until
// the stack limit is hit.
[[gnu::noinline]] int recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = char(depth);
    if (depth == std::numeric_limits<int>::max())
        return 0;
    return recurse(depth + 1) + frame[0];
}

void crash(const QByteArray &how)
{
    if (how == "SIGSEGV") {
        volatile int *volatile nowhere = nullptr;
        *nowhere = 1;
    } else if (how == "SIGBUS") {
        // A mapping past the end of an empty file.
        QTemporaryFile file;
        if (!file.open())
            return;
        // The temporary file is empty, so the mapping stays valid but no byte of it can be read.
        void *page = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, file.handle(), 0);
        if (page == MAP_FAILED)
            return;
        // Reading from a shared mapping of an empty file touches a page with no file data behind
        // it, which raises SIGBUS and not SIGSEGV.
        volatile char touched = *static_cast<volatile char *>(page);
        (void)touched;
    } else if (how == "SIGILL") {
        __builtin_trap();
    } else if (how == "SIGFPE") {
        volatile int one = 1;
        volatile int zero = 0;
        // The volatile operands make the integer division by zero happen at run time, so it cannot
        // be folded away while compiling.
        volatile int quotient = one / zero;
        (void)quotient;
    } else if (how == "SIGABRT") {
        std::abort();
    } else if (how == "overflow") {
        // Printing the result keeps the call from being dropped as unused.
        std::printf("%d\n", recurse(0));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    // A zero core-file limit keeps the crashes from leaving core dumps.
    const rlimit noCoreFiles{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCoreFiles);

    const QByteArray mode = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    FileDiagnosticsSpool spool(folder);
    if (!spool.open())
        return 3;

    if (mode == "crash" && argc == 4) {
        if (!spool.armCrashHandler(helperVersion))
            return 4;
        crash(argv[3]);
        // Exit codes: 2 for bad arguments, 3 when the spool will not open, 4 when the crash
        // handler cannot be armed, and 5 when the process outlives the requested crash.
        return 5; // did not crash
    }
    if (mode == "hang") {
        DiagnosticsConstants constants;
        constants.hangThreshold = std::chrono::milliseconds(50);
        constants.heartbeatInterval = std::chrono::milliseconds(10);
        constants.hangRecordUpdateInterval = std::chrono::milliseconds(20);
        HangWatchdog watchdog(spool, helperVersion, constants);
        watchdog.start();
        // Turn the event loop a little, then never again.
        QTimer::singleShot(30, [] {
            for (;;)
                ::pause();
        });
        return app.exec();
    }
    return 2;
}
