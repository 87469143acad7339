// The start-up read, a login, a sign-out and a status refresh in every order that matters: the read
// sets the token it found, a failed write keeps the previous token, a revoked session signs out.

#include "AccountFixture.h"

#include "platform/KeychainError.h"

#include <QNetworkReply>

#include <vector>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString statusPath = QStringLiteral("api/v1/app/status");
const QString loginPath = QStringLiteral("api/v1/app/login");
const QString secondEmail = QStringLiteral("second@quorvel.test");
const QString secondPassword = QStringLiteral("pw2");

enum class Step {
    load,          // the start-up read begins and is held
    login,         // the server accepts a login; its token waits to be stored
    signOut,       // a local sign-out
    refresh,       // a status refresh with the current token, run to its end
    endRead,       // the read ends; the load's own refresh runs to its end
    writeSucceeds, // the login's token is stored
    writeFails,    // the login's token cannot be stored
};

// The token the keyring holds at the start.
enum class Previous {
    otherAccount,   // of another account: it stays valid after the login
    revokedByLogin, // of the same account on another device: the login revokes it
};

enum class Token { previous, fresh, none };

struct Interleaving {
    const char *name;
    bool loadedFirst; // the store has read the previous token before the steps
    Previous previous;
    std::vector<Step> steps;
    Token inMemory;
    Token inKeyring;
    bool loginFails;
};

void PrintTo(const Interleaving &interleaving, std::ostream *out)
{
    *out << interleaving.name;
}

std::string text(const std::optional<QString> &token)
{
    return token ? token->toStdString() : std::string("(none)");
}

const Interleaving interleavings[] = {
    {"LoginDuringTheReadThenAFailedWrite",
     false,
     Previous::otherAccount,
     {Step::load, Step::login, Step::endRead, Step::writeFails},
     Token::previous,
     Token::previous,
     true},
    {"LoginDuringTheReadThenAStoredWrite",
     false,
     Previous::otherAccount,
     {Step::load, Step::login, Step::endRead, Step::writeSucceeds},
     Token::fresh,
     Token::fresh,
     false},
    {"ReadAfterAFailedWrite",
     false,
     Previous::otherAccount,
     {Step::login, Step::load, Step::writeFails, Step::endRead},
     Token::previous,
     Token::previous,
     true},
    {"ReadAfterAStoredWrite",
     false,
     Previous::otherAccount,
     {Step::login, Step::load, Step::writeSucceeds, Step::endRead},
     Token::fresh,
     Token::fresh,
     false},
    {"SignOutDuringTheRead",
     false,
     Previous::otherAccount,
     {Step::load, Step::signOut, Step::endRead},
     Token::none,
     Token::none,
     false},
    {"SignOutWhileTheLoginStores",
     true,
     Previous::otherAccount,
     {Step::login, Step::signOut, Step::writeSucceeds},
     Token::none,
     Token::none,
     false},
    {"RevocationWhileTheLoginStoresThenAFailedWrite",
     true,
     Previous::revokedByLogin,
     {Step::login, Step::refresh, Step::writeFails},
     Token::none,
     Token::none,
     true},
    {"RevocationWhileTheLoginStoresThenAStoredWrite",
     true,
     Previous::revokedByLogin,
     {Step::login, Step::refresh, Step::writeSucceeds},
     Token::fresh,
     Token::fresh,
     false},
    {"LoadRefreshRevokedDuringTheLoginThenAFailedWrite",
     false,
     Previous::revokedByLogin,
     {Step::load, Step::login, Step::endRead, Step::writeFails},
     Token::none,
     Token::none,
     true},
    {"LoadRefreshRevokedDuringTheLoginThenAStoredWrite",
     false,
     Previous::revokedByLogin,
     {Step::load, Step::login, Step::endRead, Step::writeSucceeds},
     Token::fresh,
     Token::fresh,
     false},
};

} // namespace

class AccountRaces : public AccountFixture, public ::testing::WithParamInterface<Interleaving> {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        QObject::connect(&network, &QNetworkAccessManager::finished, &network, [this](QNetworkReply *reply) {
            const QString path = reply->url().path();
            loginAnswers += path.endsWith(loginPath) ? 1 : 0;
            statusAnswers += path.endsWith(statusPath) ? 1 : 0;
        });
    }

    QString previousToken(Previous previous)
    {
        if (previous == Previous::revokedByLogin)
            return issueToken(QStringLiteral("another-device"));
        server.accounts().addAccount({secondEmail, secondPassword});
        const auto issued = server.accounts().login(secondEmail, secondPassword, deviceID());
        return std::get<devserver::AccountRegistry::Issued>(issued).token;
    }

    void run(Step step)
    {
        switch (step) {
        case Step::load:
            account->load();
            ASSERT_TRUE(runUntil([&] { return storage->heldCount() == 1; }));
            break;
        case Step::login: {
            const int answered = loginAnswers;
            login = capture(account->login(developer().email, developer().password));
            ASSERT_TRUE(runUntil([&] { return loginAnswers == answered + 1; }));
            drainEvents();
            break;
        }
        case Step::signOut:
            account->signOutLocally();
            break;
        case Step::refresh:
            finish(account->refresh());
            break;
        case Step::endRead:
            endRead();
            break;
        case Step::writeSucceeds:
        case Step::writeFails:
            endWrite(step == Step::writeFails);
            break;
        }
    }

    void endRead()
    {
        const int answered = statusAnswers;
        ASSERT_EQ(storage->log.last(), QStringLiteral("read"));
        storage->releaseOldest();
        ASSERT_TRUE(runUntil([&] { return account->isLoaded(); }));
        if (account->token()) { // the load's refresh asks the server
            ASSERT_TRUE(runUntil([&] { return statusAnswers == answered + 1; }));
        }
        drainEvents();
    }

    void endWrite(bool fails)
    {
        ASSERT_TRUE(login);
        if (fails)
            storage->writeFailure = KeychainError(KeychainError::accessDenied, QStringLiteral("locked"));
        ASSERT_TRUE(runUntil([&] { return storage->heldCount() == 1 && storage->log.last().startsWith("write"); }));
        storage->releaseOldest();
        ASSERT_TRUE(runUntil([&] { return login->done; }));
        storage->writeFailure.reset();
        drainEvents();
    }

    // Lets every storage operation still held or queued run.
    void settle()
    {
        storage->hold = false;
        ASSERT_TRUE(runUntil([&] {
            storage->releaseOldest();
            return storage->heldCount() == 0;
        }));
        drainEvents();
    }

    std::optional<QString> expected(Token token, const QString &previous) const
    {
        switch (token) {
        case Token::previous:
            return previous;
        case Token::fresh:
            return freshToken();
        case Token::none:
            break;
        }
        return std::nullopt;
    }

    // The token the login was given: the developer's live session on this device.
    std::optional<QString> freshToken() const
    {
        const QStringList written = storage->log.filter(QStringLiteral("write "));
        if (written.isEmpty())
            return std::nullopt;
        return written.last().mid(6);
    }

    int loginAnswers = 0;
    int statusAnswers = 0;
    std::shared_ptr<Captured<void>> login;
};

TEST_P(AccountRaces, EveryOrderKeepsTheRules)
{
    const Interleaving &interleaving = GetParam();
    const QString previous = previousToken(interleaving.previous);
    storage->stored = previous;
    makeStore();
    if (interleaving.loadedFirst) {
        ASSERT_EQ(resultOf(finish(account->currentToken())), previous);
    }
    storage->hold = true;

    for (const Step step : interleaving.steps) {
        run(step);
        if (HasFatalFailure())
            return;
    }
    settle();

    EXPECT_EQ(text(account->token()), text(expected(interleaving.inMemory, previous)));
    EXPECT_EQ(text(storage->stored), text(expected(interleaving.inKeyring, previous)));
    if (login) {
        EXPECT_EQ(login->failed(), interleaving.loginFails) << login->errorText();
        EXPECT_EQ(errorOf<KeychainError>(*login).has_value(), interleaving.loginFails);
    }
}

INSTANTIATE_TEST_SUITE_P(Interleavings, AccountRaces, ::testing::ValuesIn(interleavings),
                         [](const auto &info) { return std::string(info.param.name); });
