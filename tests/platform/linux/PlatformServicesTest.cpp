#include "platform/PlatformServices.h"
#include "platform/KeychainError.h"
#include "support/Capture.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

// What the core layer gets before (or without) a backend: nothing is stored, logged or registered, and
// each refusal is one the caller already handles.
TEST(PlatformStandIns, RefuseEverythingThroughTheirOrdinaryErrors)
{
    const PlatformServices &services = platformServices();

    const std::shared_ptr<TokenStorage> storage = services.tokenStorage();
    ASSERT_TRUE(storage);
    const auto read = capture(storage->read()); // the failure comes out of the await, not the call
    ASSERT_TRUE(runUntil([&] { return read->done; }));
    try {
        std::rethrow_exception(read->error);
    } catch (const KeychainError &error) {
        EXPECT_EQ(error.status(), KeychainError::noBackendAvailable);
    } catch (...) {
        ADD_FAILURE() << read->errorText();
    }

    EXPECT_FALSE(services.traceSink());
    EXPECT_FALSE(services.diagnosticsSpool(QStringLiteral("/tmp")));
    EXPECT_FALSE(services.loginItem->isEnabled());
    EXPECT_EQ(services.loginItem->setEnabled(false), std::nullopt);
    const std::optional<LaunchAtLoginError> on = services.loginItem->setEnabled(true);
    ASSERT_TRUE(on);
    EXPECT_TRUE(on->message().startsWith(u"Не удалось включить запуск при входе: ")) << on->what();
}
