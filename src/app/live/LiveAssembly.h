#pragma once

#include "core/api/QuorvelAPI.h"
#include "engine/session/LiveDependencies.h"

#include <memory>

namespace quorvel {

class AccountStore;
class AppSettings;
class DesktopPlatform;
class DictationController;
class HistoryStore;
class HotKeyCenter;

// The real parts of the live record on the installed desktop platform: the microphone, recognition
// over the API's socket (one retry after 1.2 s), the platform's clipboard and shared inserter, the
// frontmost application, the logind activity and the sound player.
LiveDependencyParts makeLiveParts(const QuorvelAPI &api, const DesktopPlatform &platform);

// The controller over the live record made of `parts`, with a cursor badge drawn by the badge window.
// Everything given outlives the controller.
std::unique_ptr<DictationController> makeLiveController(HistoryStore &history, AppSettings &settings,
                                                        AccountStore &account, HotKeyCenter &center,
                                                        LiveDependencyParts parts, const DesktopPlatform &platform);

} // namespace quorvel
