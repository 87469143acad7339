/*
 * Assembles the live dictation stack from the API and the desktop platform. makeLiveParts fills a
 * LiveDependencyParts record with small lambdas over the microphone functions, a recognition
 * factory and the platform's inserter, and with shared objects for the frontmost application,
 * activity and sounds. makeLiveController then turns that record into the dependencies of a
 * DictationController and adds a cursor badge, so the parts are made first and handed in whole.
 */
#include "app/live/LiveAssembly.h"

#include "app/live/DesktopPlatform.h"
#include "core/api/QuorvelAPI.h"
#include "engine/audio/AudioCapture.h"
#include "engine/badge/CursorBadge.h"
#include "engine/insertion/Inserter.h"
#include "engine/recognition/RecognitionDriver.h"
#include "engine/session/DictationController.h"
#include "platform/linux/DesktopEntryNames.h"
#include "platform/linux/LogindActivity.h"
#include "platform/multimedia/SoundEffectPlayer.h"
#include "platform/x11/X11Compositor.h"
#include "platform/x11/X11FrontmostApplication.h"
#include "ui/badge/BadgeWindow.h"

#include <QTimer>

namespace quorvel {
namespace {

// Recognition of one dictation: the API's socket with the session's token, retried once after 1.2 s.
std::function<DictationDependencies::RecognitionStream(QString, DictationDependencies::AudioStream)>
liveRecognition(const QuorvelAPI &api)
{
    // The URL is read once, when the factory is made, and each dictation's request reuses it with
    // that dictation's own token.
    const QUrl url = api.transcribeURL();
    return [url](QString token, DictationDependencies::AudioStream audio) {
        const RecognitionSocket::Request request{url, std::move(token), QuorvelAPI::appVersion()};
        return driveRecognition(std::move(audio), recognitionAttempts(request),
                                RecognitionRetry{std::chrono::milliseconds(1200), {}});
    };
}

} // namespace

LiveDependencyParts makeLiveParts(const QuorvelAPI &api, const DesktopPlatform &platform)
{
    LiveDependencyParts parts;
    parts.microphoneAccess = [](std::stop_token) { return requestMicrophoneAccess(); };
    parts.openMicrophone = [](std::optional<QString> uid) { return openMicrophone(std::move(uid)); };
    parts.recognize = liveRecognition(api);
    parts.pasteboard = platform.pasteboard();
    // Only the inserter's address is captured, so the platform must outlive the record and every
    // dictation that inserts.
    parts.insert = [inserter = &platform.inserter()](QString text, std::optional<qint32> target,
                                                     DictationDependencies::InsertCompletion done) {
        inserter->insert(text, target, std::move(done));
    };
    // The programs' own names, read from their desktop entries on the first idle turn after the
    // start, so that no dictation's start waits for the folders to be read.
    auto names = std::make_shared<DesktopEntryNames>();
    // A zero-delay timer runs the load on the event loop's next turn, and the shared pointer keeps
    // the names alive until then.
    QTimer::singleShot(0, [names] { names->load(); });
    // Window classes are mapped to program names through the shared names object rather than by
    // reading the desktop entries here.
    parts.frontmost = std::make_shared<x11::X11FrontmostApplication>(
        platform.connection(), [names](const QString &windowClass) { return names->nameForWindowClass(windowClass); });
    parts.activity = std::make_shared<LogindActivity>();
    parts.sounds = std::make_shared<SoundEffectPlayer>();
    parts.api = api;
    return parts;
}

std::unique_ptr<DictationController> makeLiveController(HistoryStore &history, AppSettings &settings,
                                                        AccountStore &account, HotKeyCenter &center,
                                                        LiveDependencyParts parts, const DesktopPlatform &platform)
{
    // This is copied before `parts` is moved into the dependencies below, since that move leaves
    // `parts.frontmost` unusable while the controller still needs the same object.
    std::shared_ptr<FrontmostApplication> frontmost = parts.frontmost;
    // Without a compositor a translucent window would show black corners; the window then cuts its shape.
    const bool translucent = platform.hasDisplay() && x11::isCompositorRunning(*platform.connection());
    // The compositor is checked once, here, and each badge window the factory makes later reuses
    // that answer even if a compositor starts or stops afterwards.
    auto badge = std::make_unique<CursorBadge>([translucent](BadgeState &state) -> std::unique_ptr<BadgeSurface> {
        return std::make_unique<BadgeWindow>(state, translucent);
    });
    DictationDependencies deps = makeLiveDependencies(account, center, std::move(parts));
    return std::make_unique<DictationController>(history, settings, &account, std::move(deps), std::move(badge),
                                                 std::move(frontmost));
}

} // namespace quorvel
