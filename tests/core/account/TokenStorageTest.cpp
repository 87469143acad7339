#include "FakeTokenStorage.h"

#include "support/Capture.h"
#include "core/account/KeychainError.h"
#include "core/account/KeychainTokenStorage.h"
#include "core/account/SerialTokenStorage.h"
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
    store->readFailure = KeychainError(KeychainError::otherError);
    SerialTokenStorage serial(store);

    const auto read = capture(serial.read());
    const auto write = capture(serial.write(QStringLiteral("token")));
    ASSERT_TRUE(runUntil([&] { return read->done && write->done; }));
    EXPECT_TRUE(read->failed());
    EXPECT_FALSE(write->error);
    EXPECT_EQ(store->stored, std::optional<QString>(QStringLiteral("token")));
}

TEST(KeychainError, ShowsTheStoresMessageElseTheCode)
{
    const struct {
        qint32 status;
        QString message;
        QString shown;
    } cases[] = {
        {KeychainError::accessDenied, QStringLiteral("The collection is locked"), QStringLiteral("The collection is locked")},
        {KeychainError::otherError, QString(), QStringLiteral("код 6")},
        {KeychainError::noBackendAvailable, QStringLiteral("  \n"), QStringLiteral("код 4")},
        {-25300, QString(), QStringLiteral("код -25300")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeychainError(c.status, c.message).errorDescription(), c.shown) << c.status;
}

TEST(KeychainTokenStorage, ADevelopmentBuildKeepsItsOwnService)
{
    const struct {
        const char *bundleIdentifier;
        const char *service;
    } cases[] = {
        {"app.quorvel.mac.dev", "app.quorvel.mac.dev"},
        {"org.example.quorvel.dev", "org.example.quorvel.dev"},
        {"app.quorvel.mac", "app.quorvel.mac"},
        {"app.quorvel.mac.develop", "app.quorvel.mac"},
        {"app.quorvel.mac.DEV", "app.quorvel.mac"},
        {"", "app.quorvel.mac"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeychainTokenStorage::keychainServiceFor(QString::fromUtf8(c.bundleIdentifier)),
                  QString::fromUtf8(c.service))
            << c.bundleIdentifier;
}
