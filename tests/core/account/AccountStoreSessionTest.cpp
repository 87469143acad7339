// A slow answer or a slow storage must never undo a newer decision about the session.

#include "AccountFixture.h"
#include "HoldingProxy.h"

#include "platform/KeychainError.h"

#include <QNetworkReply>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString loginPath = QStringLiteral("api/v1/app/login");
const QString logoutPath = QStringLiteral("api/v1/app/logout");

// Strips the Bearer prefix from the Authorization header, leaving the token the client sent.
QString bearerOf(const devserver::HttpRequest &request)
{
    return QString::fromUtf8(request.header("Authorization")).remove(QStringLiteral("Bearer "));
}

} // namespace

using AccountSession = AccountFixture;

TEST_F(AccountSession, AnEraseFromASignOutNeverDeletesTheNextLoginsToken)
{
    makeStore();
    logInAsDeveloper();
    int loginAnswers = 0;
    // Counts answers to login requests, so the test knows when the server has accepted the second
    // login.
    QObject::connect(&network, &QNetworkAccessManager::finished, &network,
                     [&](QNetworkReply *reply) { loginAnswers += reply->url().path().endsWith(loginPath) ? 1 : 0; });

    // From here every storage operation is held until the test releases it.
    storage->hold = true;
    const auto logout = capture(account->logout());
    ASSERT_TRUE(runUntil([&] { return storage->heldCount() == 1; })); // the erase, still running
    // The login starts while the sign-out's erase is still held, so its write comes after that
    // erase.
    const auto login = capture(account->login(developer().email, developer().password));
    ASSERT_TRUE(runUntil([&] { return loginAnswers == 1; }));
    drainEvents();

    // The worst order a storage could choose: the newest operation first.
    ASSERT_TRUE(runUntil([&] {
        storage->releaseNewest();
        return logout->done && login->done;
    }));
    ASSERT_FALSE(login->error);
    ASSERT_TRUE(account->token());
    EXPECT_EQ(storage->stored, account->token());
    // The entry skipped by mid(1) comes from the first login. The erase must come before the new
    // write, so the newest token survives even when storage releases the newest held operation
    // first.
    EXPECT_EQ(storage->log.mid(1), (QStringList{"erase", "write " + *account->token()}));
    EXPECT_EQ(storage->mostRunning, 1);
}

TEST_F(AccountSession, ARevocationOfTheReplacedSessionDoesNotSignOutTheNewLogin)
{
    makeStore();
    logInAsDeveloper();
    const QString first = *account->token();

    // A second login from this device makes the first token unknown to the server.
    storage->hold = true;
    const auto login = capture(account->login(developer().email, developer().password));
    ASSERT_TRUE(runUntil([&] { return storage->heldCount() == 1; })); // the new token being stored
    // While the new token is still being stored, the first token already no longer counts as
    // current.
    EXPECT_FALSE(account->isCurrentToken(first));

    finish(account->refresh()); // asked with the first token: "unauthorized"
    // An unauthorized answer for a token that is no longer current leaves the session as it is
    // instead of signing out.
    EXPECT_EQ(account->token(), std::optional<QString>(first));

    storage->releaseOldest();
    ASSERT_TRUE(runUntil([&] { return login->done; }));
    ASSERT_TRUE(account->token());
    EXPECT_NE(*account->token(), first);
    EXPECT_EQ(storage->stored, account->token());
    // No erase appears in the log: the stale revocation never reached storage.
    EXPECT_FALSE(storage->log.contains(QStringLiteral("erase")));
}

TEST_F(AccountSession, AStaleEmailDoesNotRenameANewerSession)
{
    server.accounts().addAccount({QStringLiteral("second@quorvel.test"), QStringLiteral("pw2")});
    // The proxy sits between the store and the server, so a single status answer can be held back.
    HoldingProxy proxy(server.port());
    ASSERT_TRUE(proxy.listen());
    makeStore(proxy.baseURL());
    logInAsDeveloper();

    // The held answer carries the developer's e-mail and is released only after a sign-out and a
    // login as the second account.
    proxy.holdNextAnswerTo("/api/v1/app/status");
    const auto refresh = capture(account->refresh()); // answers with the developer's e-mail
    ASSERT_TRUE(runUntil([&] { return proxy.heldBytes() > 0; }));
    finish(account->logout());
    const auto login = finish(account->login(QStringLiteral("second@quorvel.test"), QStringLiteral("pw2")));
    ASSERT_FALSE(login->error);

    proxy.release();
    ASSERT_TRUE(runUntil([&] { return refresh->done; }));
    // The released answer arrives last but must not overwrite the newer session's e-mail, neither
    // in memory nor in the defaults.
    EXPECT_EQ(account->email(), QStringLiteral("second@quorvel.test"));
    EXPECT_EQ(storedEmail(), QStringLiteral("second@quorvel.test"));
    EXPECT_TRUE(account->token());
}

TEST_F(AccountSession, ANoticeAboutAnOlderTokenChangesNothing)
{
    makeStore();
    logInAsDeveloper();
    const QString token = *account->token();

    // A token other than the current one changes nothing and returns false; only the current token
    // signs out.
    EXPECT_FALSE(account->signOutIfCurrent(QStringLiteral("older-token")));
    EXPECT_EQ(account->token(), std::optional<QString>(token));
    EXPECT_TRUE(account->isCurrentToken(token));

    EXPECT_TRUE(account->signOutIfCurrent(token));
    EXPECT_FALSE(account->token());
    EXPECT_FALSE(account->isCurrentToken(token));
}

TEST_F(AccountSession, ALoginWhoseTokenCannotBeStoredEndsTheNewServerSession)
{
    makeStore();
    logInAsDeveloper();
    const QString first = *account->token();
    // Every write fails until this is reset, so the second login's token cannot be stored.
    storage->writeFailure = KeychainError(KeychainError::accessDenied, QStringLiteral("The collection is locked"));

    const auto login = finish(account->login(developer().email, developer().password));
    const std::optional<KeychainError> error = errorOf<KeychainError>(*login);
    ASSERT_TRUE(error);
    EXPECT_EQ(
        error->errorDescription(),
        QStringLiteral(
            "Нет доступа к хранилищу паролей: оно заблокировано или доступ запрещён. (The collection is locked)"));
    // The failed login keeps the previous token, e-mail and stored value.
    EXPECT_EQ(account->token(), std::optional<QString>(first));
    EXPECT_EQ(account->email(), developer().email);
    EXPECT_EQ(storage->stored, std::optional<QString>(first));

    // The store ends the server session it could not keep, so the bearer of that logout is the new
    // token, not the first.
    ASSERT_TRUE(runUntil([&] { return server.requestsTo(logoutPath).size() == 1; }));
    const QString ended = bearerOf(server.requestsTo(logoutPath).first());
    EXPECT_NE(ended, first);
    EXPECT_TRUE(std::holds_alternative<QString>(server.accounts().authorize(ended))) << "no longer live";
}

TEST_F(AccountSession, ALoginOvertakenByASignOutLeavesTheAccountSignedOut)
{
    makeStore();
    storage->hold = true;
    const auto login = capture(account->login(developer().email, developer().password));
    // The login's write is still held when the local sign-out happens.
    ASSERT_TRUE(runUntil([&] { return storage->heldCount() == 1; }));
    account->signOutLocally();

    // Releases held operations until the login ends, two storage operations are logged, none is
    // held and nothing is stored, so the sign-out wins over the login's write.
    ASSERT_TRUE(runUntil([&] {
        storage->releaseOldest();
        return login->done && storage->log.size() == 2 && storage->heldCount() == 0 && !storage->stored;
    }));
    // The login itself reports no error, even though its session was discarded.
    EXPECT_FALSE(login->error);
    EXPECT_FALSE(account->token());
    // The overtaken login's server session is still ended with a logout request.
    ASSERT_TRUE(runUntil([&] { return server.requestsTo(logoutPath).size() == 1; }));
}
