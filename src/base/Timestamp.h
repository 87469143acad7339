#pragma once

#include <QDateTime>

#include <compare>

namespace quorvel {

// A moment in time as the stored files keep it: seconds since 1 January 2001 00:00 UTC, as a double.
// Keeping the double itself (rather than a millisecond QDateTime) makes a load followed by a save
// change no byte of a stored date.
struct Timestamp {
    double secondsSinceReferenceDate = 0;

    static Timestamp fromDateTime(const QDateTime &dateTime);
    static Timestamp fromUnixSeconds(double seconds);
    QDateTime toDateTime() const; // UTC, millisecond precision
    double unixSeconds() const;

    friend bool operator==(const Timestamp &, const Timestamp &) = default;
    friend auto operator<=>(const Timestamp &, const Timestamp &) = default;
};

// Seconds between the Unix epoch and 1 January 2001 UTC.
inline constexpr double referenceDateUnixSeconds = 978307200.0;

} // namespace quorvel
