/*
 * Builds a bare Qt Widgets program: a gray tray icon, a hidden frameless panel of twenty labels, a
 * QSoundEffect that pulls in Qt Multimedia, and a libpulse context on its own threaded main loop.
 * When that context settles, the callback hands control back to the Qt event loop, which prints
 * "Ready: floor".
 */
#include "FloorProgram.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSoundEffect>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <pulse/context.h>
#include <pulse/thread-mainloop.h>

#include <cstdio>

namespace {

pa_threaded_mainloop *g_loop = nullptr;

// Runs on the pulse main loop's thread, so it queues the print onto qApp. A failed or terminated
// context also prints, so a run without a sound server still ends with its Ready line.
extern "C" void contextStateChanged(pa_context *context, void *)
{
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY || state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        QMetaObject::invokeMethod(
            qApp, [] { QTimer::singleShot(0, qApp, [] { std::printf("Ready: floor\n"); }); }, Qt::QueuedConnection);
    }
}

} // namespace

int runFloorProgram(int argc, char **argv)
{
    // Line buffering sends each line through the pipe as soon as it is printed; a fully buffered
    // stdout could hold the Ready line back.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::gray);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.show();

    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(&panel);
    for (int i = 0; i < 20; ++i)
        layout->addWidget(new QLabel(QStringLiteral("Строка %1").arg(i), &panel));
    // Polishing and activating the layout do the style and geometry work without the panel ever
    // being shown.
    panel.ensurePolished();
    layout->activate();

    // Linked, so its libraries load as the application's do.
    QSoundEffect effect;

    g_loop = pa_threaded_mainloop_new();
    pa_context *context = pa_context_new(pa_threaded_mainloop_get_api(g_loop), "floor");
    pa_context_set_state_callback(context, contextStateChanged, nullptr);
    pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr);
    pa_threaded_mainloop_start(g_loop);
    return app.exec();
}
