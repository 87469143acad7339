#pragma once

#include "core/api/QuorvelAPI.h"
#include "engine/session/LiveDependencies.h"

#include <memory>

namespace quorvel {

class AccountStore;
class AppSettings;
class DictationController;
class HistoryStore;
class HotKeyCenter;

namespace x11 {
class XcbConnection;
}

// The real parts of the live record on an X11 desktop: the microphone, recognition over the API's
// socket (one retry after 1.2 s), the clipboard, the shared inserter with its X11 environment
// installed, the frontmost application, the logind activity and the sound player. `connection` is
// the window-system connection the seams share; the application object must exist.
LiveDependencyParts makeLiveParts(const QuorvelAPI &api, std::shared_ptr<x11::XcbConnection> connection);

// The controller over the live record made of `parts`, with a cursor badge drawn by the badge window.
// Everything given outlives the controller.
std::unique_ptr<DictationController> makeLiveController(HistoryStore &history, AppSettings &settings,
                                                        AccountStore &account, HotKeyCenter &center,
                                                        LiveDependencyParts parts,
                                                        std::shared_ptr<x11::XcbConnection> connection);

} // namespace quorvel
