#pragma once

#include "FakeTokenStorage.h"

#include "DevServer.h"
#include "base/DefaultsStore.h"
#include "core/account/AccountStore.h"
#include "core/api/DeviceIdentifier.h"
#include "support/Capture.h"
#include "support/EventLoop.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

// The account store over a fake token storage and the development backend, in-process on port 0.
class AccountFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    void makeStore(const QUrl &base)
    {
        account = std::make_unique<AccountStore>(QuorvelAPI(&network, {base}), defaults, storage);
    }
    void makeStore() { makeStore(server.baseURL()); }

    static devserver::DevAccount developer() { return devserver::DevServer::defaultAccount(); }

    // A live token of the development account, as an earlier run of this device (or another device)
    // would have stored it.
    QString issueToken(const QString &device = deviceID())
    {
        const auto issued = server.accounts().login(developer().email, developer().password, device);
        return std::get<devserver::AccountRegistry::Issued>(issued).token;
    }

    // Runs a task of the store to its end.
    template <typename T> std::shared_ptr<Captured<T>> finish(QCoro::Task<T> task)
    {
        auto captured = capture(std::move(task));
        EXPECT_TRUE(runUntil([&] { return captured->done; }));
        return captured;
    }

    // The value of a task that must have ended without an error.
    template <typename T> static T resultOf(const std::shared_ptr<Captured<T>> &captured)
    {
        EXPECT_TRUE(captured->done && captured->value) << captured->errorText();
        return captured->value ? *captured->value : T{};
    }

    void logInAsDeveloper()
    {
        const auto done = finish(account->login(developer().email, developer().password));
        ASSERT_FALSE(done->error);
    }

    qsizetype requestCount(const QString &path) const { return server.requestsTo(path).size(); }
    QString storedEmail() const { return defaults.text(QStringLiteral("accountEmail")).value_or(QString()); }

    template <typename E, typename T> static std::optional<E> errorOf(const Captured<T> &captured)
    {
        try {
            if (captured.error)
                std::rethrow_exception(captured.error);
        } catch (const E &error) {
            return error;
        } catch (...) {
        }
        return std::nullopt;
    }

    devserver::DevServer server;
    QNetworkAccessManager network;
    MemoryDefaultsStore defaults;
    std::shared_ptr<FakeTokenStorage> storage = std::make_shared<FakeTokenStorage>();
    std::unique_ptr<AccountStore> account;
};

} // namespace quorvel::test
