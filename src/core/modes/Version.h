#pragma once

#include "base/Timestamp.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// One rewrite or one saved manual edit of a history record. Its file form is the history codec's.
struct Version {
    QUuid id;
    Timestamp date;
    // The string form of the mode choice that produced it; absent for a manual edit. Stored as "mode".
    std::optional<QString> modeID;
    // A custom mode's name at the time of the rewrite; absent otherwise.
    std::optional<QString> modeName;
    QString text;

    // What the history list and the version rail call this version.
    QString label() const;

    friend bool operator==(const Version &, const Version &) = default;
};

} // namespace quorvel
