#pragma once

#include "base/async/Channel.h"
#include "core/hotkeys/HotKey.h"
#include "core/modes/ProcessingRequest.h"
#include "engine/audio/Microphone.h"
#include "engine/insertion/InsertOutcome.h"
#include "engine/recognition/Recognition.h"
#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorvel {

// Everything a dictation does to the world outside goes through this record: the session and the
// controller call nothing else. The application builds the live record once (makeLiveDependencies);
// tests replace any field. Every callback is called on the main thread.
//
// The asynchronous fields take the caller's stop token so that a cancelled dictation or rewrite stops
// waiting for them; a stopped wait ends with the async kit's Cancelled.
struct DictationDependencies {
    // Opaque; whatever beginActivity returns is handed back to endActivity. May be empty.
    using ActivityToken = std::shared_ptr<void>;
    using AudioStream = Channel<QByteArray>::Receiver;
    // Ends normally after the last result, or with the error that ended recognition.
    using RecognitionStream = Channel<Recognition>::Receiver;
    using InsertCompletion = std::function<void(InsertOutcome)>;

    // The bearer token; none when signed out.
    std::function<QCoro::Task<std::optional<QString>>(std::stop_token)> deviceToken;
    // Whether audio capture is allowed.
    std::function<QCoro::Task<bool>(std::stop_token)> microphoneAccess;
    // Opens the microphone with that identifier (none: the default one). Returns at once; a failure
    // arrives as the end of the audio stream.
    std::function<Microphone(std::optional<QString> deviceUID)> openMicrophone;
    // Recognises the audio with that token. Returns at once.
    std::function<RecognitionStream(QString token, AudioStream audio)> recognize;
    // A global hot key with a press callback; none when the system refuses the combination.
    std::function<std::optional<quint32>(HotKey key, std::function<void()> press)> registerHotKey;
    std::function<void(quint32 identifier)> unregisterHotKey;
    // Keeps the system awake and responsive while a dictation records.
    std::function<ActivityToken()> beginActivity;
    std::function<void(ActivityToken token)> endActivity;
    // A short sound by name ("Tink", "Pop", "Basso", "Bottle"); an unknown name does nothing.
    std::function<void(const QString &name)> playSound;
    // The system clipboard.
    std::shared_ptr<Pasteboard> pasteboard;
    // The process identifier of the application in front; none when there is none.
    std::function<std::optional<qint32>()> frontmostApp;
    // Rewrites a text on the backend; throws the backend's error.
    std::function<QCoro::Task<QString>(QString text, ProcessingRequest request, std::stop_token)> process;
    // Pastes the text into the application with that process identifier (none: whichever is in
    // front); the completion gets how it went.
    std::function<void(QString text, std::optional<qint32> target, InsertCompletion completion)> insert;
    // The backend no longer accepts the session: sign out here too.
    std::function<void()> signedOut;
    // The backend demands a newer version of the application.
    std::function<void()> updateRequired;
    // The account's state may have changed (a dictation ended): refresh it in the background.
    std::function<void()> accessChanged;
};

} // namespace quorvel
