#pragma once

#include "PrivateXServer.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace quorvel::bench {

// The main of a benchmark that needs a desktop: an X server of its own, the Qt application on it, then
// `run` with that server's display (it runs the benchmarks). 1 when no X server starts.
inline int runOnPrivateXServer(int argc, char **argv, const std::function<void(const QByteArray &display)> &run)
{
    test::PrivateXServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "No X server for the benchmark: %s\n", qPrintable(server.failure()));
        return 1;
    }
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    run(server.display());
    benchmark::Shutdown();
    return 0;
}

} // namespace quorvel::bench
