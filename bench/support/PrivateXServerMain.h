#pragma once

#include "PrivateXServer.h"

#include <QApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace quorvel::bench {

enum class Desktop { bare, withWindowManager };

// The main of a benchmark that needs a desktop: an X server of its own (with a window manager, as a
// desktop has, when asked), the Qt application on it, then `run` with that server's display (it runs
// the benchmarks). 1 when no X server starts.
inline int runOnPrivateXServer(int argc, char **argv, Desktop desktop,
                               const std::function<void(const QByteArray &display)> &run)
{
    test::PrivateXServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "No X server for the benchmark: %s\n", qPrintable(server.failure()));
        return 1;
    }
    qputenv("DISPLAY", server.display());
    QProcess windowManager;
    if (desktop == Desktop::withWindowManager) {
        windowManager.start(QStringLiteral("openbox"), {});
        if (!windowManager.waitForStarted()) {
            std::fprintf(stderr, "No window manager for the benchmark (openbox)\n");
            return 1;
        }
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    run(server.display());
    benchmark::Shutdown();
    windowManager.terminate();
    windowManager.waitForFinished();
    return 0;
}

inline int runOnPrivateXServer(int argc, char **argv, const std::function<void(const QByteArray &display)> &run)
{
    return runOnPrivateXServer(argc, argv, Desktop::bare, run);
}

} // namespace quorvel::bench
