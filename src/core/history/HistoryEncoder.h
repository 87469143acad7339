#pragma once

#include "core/history/Transcript.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

namespace quorvel {

// Encodes the whole history for the next save, reusing the bytes of every record that has not changed
// since the previous call: a save after one dictation encodes one record instead of a hundred. A record
// is reused only when it equals the one its bytes were made from, so the result is always what
// encodeHistory would give.
class HistoryEncoder {
public:
    // None when a record cannot be encoded (see encodeTranscript).
    std::optional<QByteArray> encode(const QList<Transcript> &items);

private:
    struct Encoded {
        Transcript transcript;
        QByteArray bytes;
    };
    QHash<QUuid, Encoded> m_cache;
};

} // namespace quorvel
