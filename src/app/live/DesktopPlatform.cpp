/*
 * Builds the process-wide desktop pieces once and keeps them for the rest of the process.
 * install() creates the single DesktopPlatform and records it in a function-local static, which
 * installed() reads back, null before install(). The object is never deleted. The constructor
 * opens one X connection and hands it to the keyboard layout, the hot-key backend, the mouse
 * trigger, the clipboard's selection reader, the synthetic input and the active-window lookup. It
 * then installs the inserter's environment and takes the shared inserter.
 */
#include "app/live/DesktopPlatform.h"

#include "core/hotkeys/HotKeyCenter.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "engine/insertion/ClipboardPasteboard.h"
#include "engine/insertion/Inserter.h"
#include "engine/insertion/LiveEnvironment.h"
#include "platform/linux/AtspiAccessibilityFocus.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/X11MouseTrigger.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SyntheticInput.h"
#include "platform/x11/XcbConnection.h"

#include <QtDebug>

namespace quorvel {
namespace {

DesktopPlatform *&instance()
{
    // Returned by reference so that install() can assign through the same accessor that
    // installed() reads.
    static DesktopPlatform *platform = nullptr;
    return platform;
}

} // namespace

DesktopPlatform &DesktopPlatform::install(Options options)
{
    // A second install ends the process through qFatal instead of replacing the pieces the first
    // one installed.
    if (instance())
        qFatal("DesktopPlatform: installed twice in one process");
    // Lives as long as the process, like the shared center and inserter that hold its pieces.
    instance() = new DesktopPlatform(std::move(options));
    return *instance();
}

DesktopPlatform *DesktopPlatform::installed()
{
    return instance();
}

DesktopPlatform::DesktopPlatform(Options options)
{
    // Runs first, so every later step sees services that are in place: the given ones, or the
    // Linux defaults.
    installPlatformServices(options.services ? std::move(*options.services) : linuxPlatformServices());

    m_connection = x11::XcbConnection::open(options.display);
    // An invalid connection is still handed to every piece below; only the mouse trigger is
    // skipped, which leaves mouseTrigger() null.
    if (!m_connection->isValid())
        qWarning("No X display: global keys, the mouse button and pasting are unavailable; texts are copied");

    // Held here as well: the lookup's own reference is a static that would otherwise destroy the
    // layout, a QObject on the X connection, after the application object is gone.
    m_keyboardLayout = std::make_shared<x11::X11KeyboardLayout>(m_connection);
    installKeyboardLayout(m_keyboardLayout);
    HotKeyCenter::installSharedBackend(std::make_shared<x11::X11HotKeyBackend>(m_connection));
    if (m_connection->isValid())
        m_mouseTrigger = std::make_shared<x11::X11MouseTrigger>(m_connection);

    m_pasteboard = std::make_shared<ClipboardPasteboard>(std::make_shared<x11::X11SelectionReader>(m_connection));
    std::shared_ptr<SyntheticInput> input = std::make_shared<x11::X11SyntheticInput>(m_connection);
    // Lets the caller put its own input around the X one before the environment captures it;
    // without wrapInput, the X input is used as it is.
    if (options.wrapInput)
        input = options.wrapInput(std::move(input));
    Inserter::installSharedEnvironment(
        liveEnvironment({m_pasteboard, std::move(input), std::make_shared<x11::X11ActiveWindow>(m_connection),
                         std::make_shared<linux_desktop::AtspiAccessibilityFocus>()}));
    // Taken only after the environment is installed, so the shared inserter is built on that
    // environment.
    m_inserter = &Inserter::shared();
}

bool DesktopPlatform::hasDisplay() const
{
    // False when opening the display failed in the constructor; the object stays usable either
    // way.
    return m_connection->isValid();
}

} // namespace quorvel
