/*
 * Encodes the history into the file's bytes, reusing each record's bytes from the previous call
 * when its transcript is unchanged and encoding the rest afresh.
 */
#include "core/history/HistoryEncoder.h"

#include "core/history/HistoryCodec.h"

namespace quorvel {

std::optional<QByteArray> HistoryEncoder::encode(const QList<Transcript> &items)
{
    QHash<QUuid, Encoded> cache;
    cache.reserve(items.size());
    QList<QByteArray> records;
    records.reserve(items.size());
    for (const Transcript &transcript : items) {
        const auto previous = m_cache.constFind(transcript.id);
        if (previous != m_cache.constEnd() && previous->transcript == transcript) {
            records.append(previous->bytes);
        } else {
            std::optional<QByteArray> bytes = encodeTranscript(transcript);
            // Returning here leaves m_cache as the previous call left it, because it is replaced
            // only after every record has been encoded.
            if (!bytes)
                return std::nullopt;
            records.append(*bytes);
        }
        // Two transcripts with the same id keep only the later one's entry in the next cache.
        cache.insert(transcript.id, Encoded{transcript, records.last()});
    }
    // Records that left the history leave the cache with it.
    m_cache = std::move(cache);
    return joinEncodedRecords(records);
}

} // namespace quorvel
