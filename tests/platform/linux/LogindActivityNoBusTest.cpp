/*
 * Checks that, on a connection to a bus address that does not exist, begin hands back a null token
 * and end accepts both that token and nullptr without failing.
 */
#include "platform/linux/LogindActivity.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(LogindActivityNoBusTest, WithoutABusNothingIsHeldAndNothingFails)
{
    LogindActivity activity(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus")));
    const ProcessActivity::Token token = activity.begin(QStringLiteral("Идёт диктовка"));
    EXPECT_EQ(token, nullptr);
    activity.end(token);
    activity.end(nullptr);
}

} // namespace
} // namespace quorvel::test
