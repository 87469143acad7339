#pragma once

#include "platform/DiagnosticsSpool.h"

namespace quorvel {

// Watches the main thread's event loop where Qt runs it on GLib (its event dispatcher on this system,
// unless QT_NO_GLIB is set): the default main context's poll function is wrapped, so `observer` hears
// of each wait right before the thread sleeps in poll() and of each wake right after it returns. The
// loop is watched from inside its own turns: nothing wakes it for that.
//
// Main thread only; one observer at a time (a new one replaces the old, null stops). False, and
// nothing installed, when the main thread's dispatcher is not GLib's or the call is not on the main
// thread.
bool watchGlibMainLoop(MainLoopObserver *observer);

} // namespace quorvel
