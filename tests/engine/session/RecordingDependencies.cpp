/*
 * Builds a DictationDependencies record whose every callback logs a line into calls and answers
 * from the public fields the test sets. The token, microphone-access and processing calls hand off
 * to coroutines that first wait on an optional gate and only then read their answer field, so a
 * test may change the answer while the call is held. The microphone and recognizer channels are
 * kept in audio and results so the test can drive the streams itself, and hot-key presses are kept
 * by id for pressHotKey. Every lambda captures this, so the returned record must not outlive this
 * object.
 */
#include "RecordingDependencies.h"

#include <QCoro/QCoroTask>

namespace quorvel::test {

namespace {

// tokenFailure and token are read only after any gate opens; a set failure is rethrown into the
// awaiting caller instead of an answer.
QCoro::Task<std::optional<QString>> answerToken(RecordingDependencies *self)
{
    if (self->tokenGate) {
        QCoro::Task<void> waiting = self->tokenGate->wait();
        co_await waiting;
    }
    if (self->tokenFailure)
        std::rethrow_exception(self->tokenFailure);
    std::optional<QString> token = self->token;
    co_return token;
}

QCoro::Task<bool> answerAccess(RecordingDependencies *self)
{
    if (self->accessGate) {
        QCoro::Task<void> waiting = self->accessGate->wait();
        co_await waiting;
    }
    co_return self->microphoneGranted;
}

QCoro::Task<QString> answerProcess(RecordingDependencies *self, QString text, ProcessingRequest request,
                                   std::stop_token stop)
{
    if (self->processGate) {
        // Only this wait is handed the caller's stop token; the token and access waits get none.
        QCoro::Task<void> waiting = self->processGate->wait(stop);
        co_await waiting;
    }
    // Without processAnswer the rewrite is the input in upper case, e.g. "hello" becomes "HELLO";
    // processAnswer may instead throw to fail the call.
    QString answer = self->processAnswer ? self->processAnswer(text, request) : text.toUpper();
    co_return answer;
}

} // namespace

RecordingDependencies::RecordingDependencies() = default;

void RecordingDependencies::pressHotKey(quint32 identifier)
{
    // An unknown or already unregistered id is ignored, so a press after unregisterHotKey does
    // nothing.
    const auto press = hotKeyPresses.find(identifier);
    if (press != hotKeyPresses.end())
        press->second();
}

qsizetype RecordingDependencies::count(const QString &call) const
{
    // Counts exact whole-line matches only, so count("stop") does not count "microphone.stop".
    return calls.count(call);
}

DictationDependencies RecordingDependencies::record()
{
    DictationDependencies deps;
    // The stop token is dropped here; the answer never looks at it.
    deps.deviceToken = [this](std::stop_token) {
        calls << QStringLiteral("deviceToken");
        return answerToken(this);
    };
    deps.microphoneAccess = [this](std::stop_token) {
        calls << QStringLiteral("microphoneAccess");
        return answerAccess(this);
    };
    deps.openMicrophone = [this](std::optional<QString> uid) {
        calls << QStringLiteral("openMicrophone %1").arg(uid.value_or(QStringLiteral("default")));
        // Each open makes a fresh channel: the receiver becomes the Microphone's stream and the
        // sender lives only in the stop callback.
        auto [sender, receiver] = Channel<QByteArray>::create();
        // The capture ends with its stop, as a real microphone's does.
        return Microphone{std::move(receiver), [this, sender] {
                              calls << QStringLiteral("microphone.stop");
                              ++microphoneStops;
                              sender.finish();
                          }};
    };
    deps.recognize = [this](QString token, Channel<QByteArray>::Receiver audioStream) {
        calls << QStringLiteral("recognize %1").arg(token);
        // Only the latest stream and result sender are kept; a second recognize replaces those of
        // the first.
        audio = std::move(audioStream);
        auto [sender, receiver] = Channel<Recognition>::create();
        results = sender;
        return std::move(receiver);
    };
    deps.registerHotKey = [this](HotKey key, std::function<void()> press) -> std::optional<quint32> {
        calls << QStringLiteral("registerHotKey %1/%2").arg(key.keyCode).arg(key.modifiers);
        // Refusal looks at the key code alone, so any modifiers with a refused key are refused,
        // and no id is used up.
        if (refusedKeys.contains(key.keyCode))
            return std::nullopt;
        // Ids start at 1 and rise by one per accepted key, so the first key gets 1 and the second
        // 2, as tests expecting "unregisterHotKey 1" assume.
        const quint32 id = m_nextHotKey++;
        hotKeyPresses[id] = std::move(press);
        lastHotKey = id;
        return id;
    };
    deps.unregisterHotKey = [this](quint32 id) {
        calls << QStringLiteral("unregisterHotKey %1").arg(id);
        hotKeyPresses.erase(id);
    };
    deps.beginActivity = [this] {
        // Each token is a shared int holding its sequence number, so endActivity can log which
        // activity ends; a null token logs 0.
        const int n = m_nextActivity++;
        calls << QStringLiteral("beginActivity %1").arg(n);
        return std::static_pointer_cast<void>(std::make_shared<int>(n));
    };
    deps.endActivity = [this](DictationDependencies::ActivityToken token) {
        calls << QStringLiteral("endActivity %1").arg(token ? *static_cast<int *>(token.get()) : 0);
    };
    deps.playSound = [this](const QString &name) { calls << QStringLiteral("sound %1").arg(name); };
    // The record shares this object's pasteboard, so the test sees what the session does with it.
    deps.pasteboard = pasteboard;
    deps.frontmostApp = [this] {
        calls << QStringLiteral("frontmostApp");
        return frontmost;
    };
    deps.process = [this](QString text, ProcessingRequest request, std::stop_token stop) {
        calls << QStringLiteral("process %1").arg(text);
        // The text and request are stored before the coroutine runs, so they are there even while
        // processGate holds the answer.
        processed.append({text, request});
        return answerProcess(this, std::move(text), std::move(request), std::move(stop));
    };
    deps.insert = [this](QString text, std::optional<qint32> target, DictationDependencies::InsertCompletion done) {
        calls
            << QStringLiteral("insert %1 -> %2").arg(text, target ? QString::number(*target) : QStringLiteral("none"));
        // The completion is not called here; the insert stays open until the test calls it from
        // inserts.
        inserts.append({text, std::move(done)});
    };
    deps.signedOut = [this] { calls << QStringLiteral("signedOut"); };
    deps.updateRequired = [this] { calls << QStringLiteral("updateRequired"); };
    deps.accessChanged = [this] { calls << QStringLiteral("accessChanged"); };
    return deps;
}

} // namespace quorvel::test
