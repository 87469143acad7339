#pragma once

#include "DevServer.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/ServerError.h"
#include "support/Capture.h"
#include "support/EventLoop.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <chrono>

namespace quorvel::test {

// A development backend on a free loopback port and a client pointed at it, with a short inactivity
// time-out so that tests of time-outs run in a blink.
class ApiServerFixture : public ::testing::Test {
protected:
    static constexpr std::chrono::milliseconds shortTimeout{150};

    void SetUp() override { ASSERT_TRUE(server.listen(0)) << server.errorString().toStdString(); }

    QuorvelAPI api() { return QuorvelAPI(&session, QuorvelAPI::Options{server.baseURL(), shortTimeout}); }

    // A live token of the development account, issued the way a login would.
    QString signIn(const QString &device = QStringLiteral("DEVICE-A"))
    {
        const devserver::DevAccount account = devserver::DevServer::defaultAccount();
        const auto issued = server.accounts().login(account.email, account.password, device);
        return std::get<devserver::AccountRegistry::Issued>(issued).token;
    }

    // Runs the task to its end.
    template <typename T> Captured<T> finish(QCoro::Task<T> task)
    {
        const std::shared_ptr<Captured<T>> out = capture(std::move(task));
        EXPECT_TRUE(runUntil([&] { return out->done; })) << "the request never ended";
        return *out;
    }

    // The ServerError a task ended with, or none when it ended otherwise.
    template <typename T> static std::optional<ServerError> serverError(const Captured<T> &outcome)
    {
        if (!outcome.error)
            return std::nullopt;
        try {
            std::rethrow_exception(outcome.error);
        } catch (const ServerError &error) {
            return error;
        } catch (...) {
            return std::nullopt;
        }
    }

    QNetworkAccessManager session;
    devserver::DevServer server;
};

} // namespace quorvel::test

namespace quorvel {
// Readable failures of ServerError comparisons.
inline void PrintTo(const ServerError &error, std::ostream *os)
{
    *os << error.errorDescription().toStdString();
}
} // namespace quorvel
