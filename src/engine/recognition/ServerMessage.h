#pragma once

#include "engine/recognition/Recognition.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

namespace quorvel {

// What one attempt has recognised so far, built up from the server's messages.
struct RecognitionState {
    QString final;
    QString live;
    bool finished = false;
    // When the attempt began receiving; the trace log's timing line counts from here.
    QDateTime start = QDateTime::currentDateTimeUtc();

    Recognition recognition() const { return Recognition{final, live}; }
};

// Applies one server message to the state. A message that is not a JSON object in valid UTF-8
// changes nothing. Throws RecognitionError::server when it carries "error_code"; nothing of such a
// message is applied.
void parseServerMessage(const QByteArray &message, RecognitionState &state);

// The server's error code as text: a string unchanged, a number in decimal, anything else as JSON.
QString errorCodeText(const QJsonValue &value);

} // namespace quorvel
