/*
 * Checks SerialTokenStorage over a FakeTokenStorage: operations run one at a time in call order,
 * and a failed operation does not block the next.
 */
#include "FakeTokenStorage.h"

#include "core/account/SerialTokenStorage.h"
#include "platform/KeychainError.h"
#include "support/Capture.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(SerialTokenStorage, RunsOperationsInCallOrderWhateverOrderTheStoreWouldChoose)
{
    auto store = std::make_shared<FakeTokenStorage>();
    store->stored = QStringLiteral("old");
    store->hold = true;
    SerialTokenStorage serial(store);

    const auto read = capture(serial.read());
    const auto erase = capture(serial.write(QString()));
    const auto write = capture(serial.write(QStringLiteral("new")));
    // Each pass releases the newest held operation. Because the wrapper lets only one through at a
    // time, the log still shows call order and mostRunning stays 1.
    ASSERT_TRUE(runUntil([&] {
        store->releaseNewest();
        return read->done && erase->done && write->done;
    }));

    ASSERT_TRUE(read->value);
    EXPECT_EQ(*read->value, QStringLiteral("old"));
    EXPECT_EQ(store->stored, std::optional<QString>(QStringLiteral("new")));
    EXPECT_EQ(store->log, (QStringList{"read", "erase", "write new"}));
    EXPECT_EQ(store->mostRunning, 1);
}

TEST(SerialTokenStorage, AFailedOperationDoesNotHoldUpTheNext)
{
    auto store = std::make_shared<FakeTokenStorage>();
    // Without hold the read throws at once, and the write queued behind it must still run and
    // store its token.
    store->readFailure = KeychainError(KeychainError::otherError);
    SerialTokenStorage serial(store);

    const auto read = capture(serial.read());
    const auto write = capture(serial.write(QStringLiteral("token")));
    ASSERT_TRUE(runUntil([&] { return read->done && write->done; }));
    EXPECT_TRUE(read->failed());
    EXPECT_FALSE(write->error);
    EXPECT_EQ(store->stored, std::optional<QString>(QStringLiteral("token")));
}
