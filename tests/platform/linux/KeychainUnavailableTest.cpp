// Without a secret service the storage fails with an error the user can read, and never falls back to
// a file. The session bus is pointed at nothing before anything can connect to it.

#include "platform/KeychainError.h"
#include "platform/linux/KeychainTokenStorage.h"
#include "support/Capture.h"
#include "support/EventLoop.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Set up before main(): the bus connection and the backend choice are made once per process.
struct NoSecretService {
    TemporaryFolder home;
    NoSecretService()
    {
        const QByteArray missingBus = "unix:path=" + QFile::encodeName(home.file("no-bus"));
        ::setenv("DBUS_SESSION_BUS_ADDRESS", missingBus.constData(), 1);
        ::setenv("XDG_CONFIG_HOME", QFile::encodeName(home.file("config")).constData(), 1);
        ::unsetenv("DISPLAY");
    }
};
NoSecretService noSecretService;

template <typename T> std::optional<KeychainError> failureOf(QCoro::Task<T> task)
{
    const auto captured = capture(std::move(task));
    EXPECT_TRUE(runUntil([&] { return captured->done; }));
    try {
        if (captured->error)
            std::rethrow_exception(captured->error);
    } catch (const KeychainError &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

TEST(KeychainWithoutSecretService, EveryOperationFailsWithAReadableErrorAndWritesNoFile)
{
    KeychainTokenStorage storage(QStringLiteral("app.quorvel.mac"));

    const std::optional<KeychainError> write = failureOf(storage.write(QStringLiteral("canary-token")));
    ASSERT_TRUE(write);
    EXPECT_FALSE(write->errorDescription().isEmpty());
    EXPECT_FALSE(write->errorDescription().startsWith(u"код ")) << "a kind of failure we name ourselves";
    EXPECT_FALSE(write->storeMessage().isEmpty() || write->errorDescription().startsWith(write->storeMessage()))
        << "our Russian message comes first: " << write->what();

    const std::optional<KeychainError> read = failureOf(storage.read());
    ASSERT_TRUE(read) << "a read that cannot reach the store is a failure, not an empty store";

    QDirIterator files(noSecretService.home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}
