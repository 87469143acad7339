#pragma once

#include <QtGlobal>

namespace quorvel {

// What the window manager must be told about the floating panel beyond what the toolkit says for a
// frameless tool window: keep it above other windows, on every desktop, out of the taskbar and out of
// the pager.
class PanelWindowHints {
public:
    virtual ~PanelWindowHints() = default;
    // Called each time before the window is shown (mapped), with its native window identifier.
    virtual void prepareToShow(quint64 nativeWindow) = 0;
    // Called right after the window was shown: asks again, the way one asks for a window that is
    // already mapped, in case the window manager dropped the initial state (a withdrawal it handled
    // late, after a quick hide and show).
    virtual void shown(quint64 nativeWindow) = 0;
    // Whether a compositing manager runs, so that a translucent window really shows what is behind it.
    virtual bool hasCompositor() const = 0;
    // Whether the window manager may give the window the keyboard when it is clicked, beyond the input
    // hint the toolkit sets. Nothing by default.
    virtual void setTakesKeyboard(quint64 nativeWindow, bool takes)
    {
        Q_UNUSED(nativeWindow);
        Q_UNUSED(takes);
    }
};

} // namespace quorvel
