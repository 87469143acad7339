#pragma once

#include <QString>

namespace quorvel {

// One recognition result: every final token so far (it only grows) and the live tail, which each
// server message replaces.
struct Recognition {
    QString final;
    QString live;

    friend bool operator==(const Recognition &, const Recognition &) = default;
};

} // namespace quorvel
