#pragma once

#include "platform/PlatformServices.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class HotKeyBackend;
class Inserter;
class KeyboardLayout;
class MouseTrigger;
class Pasteboard;
class SyntheticInput;

namespace x11 {
class XcbConnection;
}

// The process-wide pieces of a desktop session, installed once per process in the one order that
// works, so that no program has to know it:
// 1. the system services (token storage, launch at login, diagnostics spool, system log), before
//    anything creates the account store, the crash reporter or a trace line;
// 2. one X connection that the keyboard layout, the hot keys, the mouse trigger, the clipboard reader
//    and the paste keystroke share;
// 3. the keyboard layout, before a key is named or the paste key looked up;
// 4. the hot-key backend of the shared hot-key center, before a key is registered;
// 5. the mouse trigger;
// 6. the inserter's environment, and then the shared inserter itself, so that nothing made later can
//    turn it into one that only copies (installing an environment after it ends the process).
// Without an X display every step still runs: keys are refused, nothing is trusted, texts are copied.
// Main thread, after the application object exists.
class DesktopPlatform {
public:
    struct Options {
        // The system services; the Linux ones when none are given.
        std::optional<PlatformServices> services;
        // The X display; empty: $DISPLAY.
        QByteArray display;
        // Wraps the input that posts the paste keystroke (a benchmark notes the moment it is posted).
        std::function<std::shared_ptr<SyntheticInput>(std::shared_ptr<SyntheticInput>)> wrapInput;
    };

    // Installs everything; a second call in the process ends it (the pieces are process-wide).
    static DesktopPlatform &install(Options options = {});
    // The installed platform; null before install().
    static DesktopPlatform *installed();

    const std::shared_ptr<x11::XcbConnection> &connection() const { return m_connection; }
    bool hasDisplay() const;
    // Null without a display.
    const std::shared_ptr<MouseTrigger> &mouseTrigger() const { return m_mouseTrigger; }
    // The clipboard the inserter writes through; the dictation copies through the same object, since
    // the change count that decides whether a rewrite may still be copied is per object.
    const std::shared_ptr<Pasteboard> &pasteboard() const { return m_pasteboard; }
    Inserter &inserter() const { return *m_inserter; }

private:
    explicit DesktopPlatform(Options options);

    std::shared_ptr<x11::XcbConnection> m_connection;
    std::shared_ptr<const KeyboardLayout> m_keyboardLayout;
    std::shared_ptr<MouseTrigger> m_mouseTrigger;
    std::shared_ptr<Pasteboard> m_pasteboard;
    Inserter *m_inserter = nullptr;
};

} // namespace quorvel
