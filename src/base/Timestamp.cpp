/*
 * Converts between the stored seconds since the reference date and Unix seconds or QDateTime by
 * adding or subtracting referenceDateUnixSeconds; toDateTime rounds to the nearest millisecond.
 */
#include "base/Timestamp.h"

#include <cmath>

namespace quorvel {

Timestamp Timestamp::fromDateTime(const QDateTime &dateTime)
{
    return fromUnixSeconds(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

Timestamp Timestamp::fromUnixSeconds(double seconds)
{
    return Timestamp{seconds - referenceDateUnixSeconds};
}

QDateTime Timestamp::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(unixSeconds() * 1000.0)), Qt::UTC);
}

double Timestamp::unixSeconds() const
{
    return secondsSinceReferenceDate + referenceDateUnixSeconds;
}

} // namespace quorvel
