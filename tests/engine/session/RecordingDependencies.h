#pragma once

#include "base/async/Channel.h"
#include "base/async/SharedResult.h"
#include "engine/session/DictationDependencies.h"
#include "support/FakePasteboard.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel::test {

// A dependencies record that writes every call into `calls` ("deviceToken", "openMicrophone <uid>",
// "unregisterHotKey 1", ...) and answers as the test sets it up. Gates hold an asynchronous answer
// until the test opens them; the answers ignore the caller's stop token, as a slow dependency would.
class RecordingDependencies {
public:
    RecordingDependencies();

    DictationDependencies record();

    QStringList calls;

    // Answers.
    std::optional<QString> token = QStringLiteral("token-1");
    // Thrown by the token call instead of answering.
    std::exception_ptr tokenFailure;
    bool microphoneGranted = true;
    std::optional<qint32> frontmost = 4242;
    // Combinations registerHotKey refuses (by key code).
    QList<quint32> refusedKeys;
    // Rewrites: the answer for a text, or the error thrown.
    std::function<QString(const QString &, const ProcessingRequest &)> processAnswer;
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();

    // Held answers: while a gate is set, the call waits until it is opened.
    std::optional<SharedResult<>> tokenGate;
    std::optional<SharedResult<>> accessGate;
    std::optional<SharedResult<>> processGate;

    // What the session was given.
    std::optional<Channel<QByteArray>::Receiver> audio;
    std::optional<Channel<Recognition>::Sender> results;
    std::map<quint32, std::function<void()>> hotKeyPresses;
    std::optional<quint32> lastHotKey;
    QList<std::pair<QString, ProcessingRequest>> processed;
    // Completions of insert calls, in call order; the test calls them with an outcome.
    QList<std::pair<QString, DictationDependencies::InsertCompletion>> inserts;
    int microphoneStops = 0;

    void pressHotKey(quint32 identifier);
    qsizetype count(const QString &call) const;

private:
    quint32 m_nextHotKey = 1;
    int m_nextActivity = 1;
};

} // namespace quorvel::test
