#pragma once

#include "base/Timestamp.h"
#include "core/modes/Version.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// One dictation in the history. Its file form is HistoryCodec's.
struct Transcript {
    QUuid id;
    Timestamp date;
    // The recognised text: the source that every version rewrites.
    QString text;
    // Length of the recording in seconds.
    std::optional<double> duration;
    // Rewrites and saved edits, oldest first.
    QList<Version> versions;
    // The version shown for the record; none shows the source text.
    std::optional<QUuid> selectedVersionID;
    // The dictation was cancelled and its text so far kept.
    bool cancelled = false;

    friend bool operator==(const Transcript &, const Transcript &) = default;
};

} // namespace quorvel
