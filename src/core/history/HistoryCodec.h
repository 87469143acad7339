#pragma once

#include "core/history/Transcript.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace quorvel {

// The history file's content: one compact JSON array of transcripts, newest first. Keys are written in
// the order id, date, text, duration, versions, selectedVersionID, cancelled (and id, date, text,
// modeName, mode inside a version); readers ignore the order and unknown keys.
//
// Reading a record: "id", "date" and "text" are required; "duration", "selectedVersionID", "versions"
// and "cancelled" may be missing or null. A value of the wrong type, or one unreadable version, makes
// the whole record unreadable. Dates are numbers (seconds since 2001), UUIDs read in either case.

struct DecodedHistory {
    // The records that could be read, in file order.
    QList<Transcript> items;
    // The bytes were not a JSON array, or at least one element could not be read as a record.
    bool damaged = false;

    friend bool operator==(const DecodedHistory &, const DecodedHistory &) = default;
};

// Each element is read on its own: an unreadable one is dropped without failing the others. Bytes whose
// capacity leaves room for readingPadding more bytes are read in place; others are copied first.
DecodedHistory decodeHistory(const QByteArray &bytes);
inline constexpr qsizetype readingPadding = 64;

// None when a date is not a finite number, which JSON cannot carry. A non-finite duration is left out,
// as if it had not been measured.
std::optional<QByteArray> encodeTranscript(const Transcript &transcript);
std::optional<QByteArray> encodeHistory(const QList<Transcript> &items);

// The file made of records encoded one by one.
QByteArray joinEncodedRecords(const QList<QByteArray> &records);

} // namespace quorvel
