#pragma once

#include "ClipboardOwnerProcess.h"
#include "DictationStamps.h"
#include "FakeTokenStorage.h"
#include "OtherXClient.h"

#include "DevServer.h"
#include "StreamingRecognitionHandler.h"
#include "app/live/DesktopPlatform.h"
#include "base/DefaultsStore.h"
#include "core/account/AccountStore.h"
#include "core/history/HistoryStore.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "core/settings/AppSettings.h"
#include "engine/session/DictationController.h"
#include "engine/session/DictationHotKeys.h"
#include "engine/session/LiveDependencies.h"
#include "engine/session/TriggerRouter.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

// Everything a dictation by the dictation key touches, made once per process as the application
// makes it: the development backend in this process answering at once, the live record over the
// X server given by $DISPLAY and the sound server's microphone, an account signed in with its token
// loaded, the dictation key installed, and another program owning the clipboard. Every moment of
// the dictation in progress goes to stamps(). Main thread.
class DictationWorld {
public:
    // Captures from the microphone `microphoneUID`.
    DictationWorld(const QByteArray &display, const QString &microphoneUID);
    ~DictationWorld();
    DictationWorld(const DictationWorld &) = delete;
    DictationWorld &operator=(const DictationWorld &) = delete;

    // Empty when the world is ready; otherwise what is missing.
    const QString &failure() const { return m_failure; }

    quorvel::DictationController &controller() { return *m_controller; }
    DictationStamps &stamps() { return *m_stamps; }

    // Clears the stamps and watches the next recognition socket the backend accepts.
    void beginDictation();
    // The backend has heard this much audio of the watched socket.
    bool backendHeard(qint64 bytes) const;

    // The dictation key, Option-R, as the user presses it: the modifier first. The moment returned is
    // just before the R key goes down, the press that makes the combination.
    DictationStamps::Moment pressDictationKey();
    // Lets go of Option, then of R; the moment returned is just before R goes up, which is the
    // release of the combination. So no modifier is held any more when the release arrives.
    DictationStamps::Moment releaseDictationKey();
    // The router has seen the key go up.
    bool keyIsUp() const { return !m_router->triggerDown(); }

    // Another program takes the clipboard again; true once the clipboard has noticed.
    bool giveClipboardToOtherProgram();
    // No dictation runs and the inserter has given the clipboard back.
    bool isSettled() const;

    // Runs the event loop until `done` holds or `limit` passes; answers `done`. It sleeps between
    // events as the application's own loop does: a loop that polls would see each event sooner than
    // the application can.
    static bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    bool build(const QByteArray &display);
    quorvel::LiveDependencyParts stampedParts();
    void recordChanged(qsizetype index);
    void phaseChanged();

    QString m_failure;
    std::shared_ptr<DictationStamps> m_stamps = std::make_shared<DictationStamps>();
    qsizetype m_socket = -1;

    quorvel::devserver::DevServer m_server;
    quorvel::devserver::StreamingRecognitionHandler *m_handler = nullptr;
    QNetworkAccessManager m_network;
    quorvel::DesktopPlatform *m_platform = nullptr;
    QTemporaryDir m_folder;
    quorvel::MemoryDefaultsStore m_defaults;
    quorvel::AppSettings m_settings{m_defaults};
    std::unique_ptr<quorvel::HistoryStore> m_history;
    std::unique_ptr<quorvel::HotKeyCenter> m_center;
    std::unique_ptr<quorvel::AccountStore> m_account;
    std::shared_ptr<quorvel::Pasteboard> m_pasteboard;
    std::unique_ptr<quorvel::DictationController> m_controller;
    std::unique_ptr<quorvel::TriggerRouter> m_router;
    std::unique_ptr<quorvel::DictationHotKeys> m_keys;
    std::unique_ptr<ClipboardOwnerProcess> m_clipboardOwner;
    std::unique_ptr<quorvel::test::OtherXClient> m_keyboard;
    quint8 m_optionKey = 0;
    quint8 m_rKey = 0;
};
