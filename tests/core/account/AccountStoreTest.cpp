/*
 * Drives an AccountStore against the development server and a FakeTokenStorage. It checks loading,
 * status refresh, login, logout and support links through three things: the storage log, the
 * server's request record and the store's signals. Many tests turn on storage->hold so that each
 * storage operation waits until the test releases it. That lets a test place a caller or a refresh
 * before or after the read, and HoldingProxy does the same for one HTTP answer. Expectations on
 * storage->log show which storage operations the store started and in what order.
 */
#include "AccountFixture.h"
#include "HoldingProxy.h"

#include "base/FileDefaultsStore.h"
#include "core/api/ServerError.h"
#include "core/api/SiteLinks.h"
#include "support/TemporaryFolder.h"

#include <QSignalSpy>
#include <QUrlQuery>

#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Paths as the development server records them, with no leading slash; HoldingProxy matches the
// raw request line, so it is given the slashed form.
const QString statusPath = QStringLiteral("api/v1/app/status");
const QString loginPath = QStringLiteral("api/v1/app/login");
const QString logoutPath = QStringLiteral("api/v1/app/logout");
const QString supportPath = QStringLiteral("api/v1/app/support-link");

} // namespace

using AccountLoading = AccountFixture;

// An empty read ends the load at once: there is no token to check, so the status endpoint sees no
// request and the read is the only storage operation.
TEST_F(AccountLoading, FirstLaunchWithoutStoredTokenAsksTheServerNothing)
{
    makeStore();
    EXPECT_EQ(resultOf(finish(account->currentToken())), std::nullopt);
    EXPECT_TRUE(account->isLoaded());
    EXPECT_EQ(requestCount(statusPath), 0);
    EXPECT_EQ(storage->log, QStringList{"read"});
}

// The early caller cannot be answered while the read is held. Once the read is released, the store
// refreshes, learns the session is revoked, and only then answers with no token. The erase is a
// second storage operation, held in turn, and the saved email outlives the sign-out.
TEST_F(AccountLoading, ARevokedSessionIsSignedOutBeforeAnEarlyCallerGetsItsToken)
{
    storage->stored = issueToken();
    issueToken(QStringLiteral("another-device")); // pushes this device out: "device_revoked"
    defaults.setValue(QStringLiteral("accountEmail"), QStringLiteral("dev@quorvel.test"));
    // With hold on, every storage operation waits for releaseOldest, so the test decides when the
    // read, and later the erase, finish.
    storage->hold = true;
    makeStore();

    const auto early = capture(account->currentToken());
    // Lets the store start its read before the test checks that exactly one operation is waiting.
    drainEvents();
    ASSERT_EQ(storage->heldCount(), 1);
    storage->releaseOldest(); // the read

    ASSERT_TRUE(runUntil([&] { return early->done; }));
    EXPECT_EQ(resultOf(early), std::nullopt) << "the caller waited for the first refresh";
    EXPECT_EQ(requestCount(statusPath), 1);
    // The erase starts only after the refresh has judged the session, and it waits because hold is
    // still on.
    ASSERT_TRUE(runUntil([&] { return storage->heldCount() == 1; }));
    storage->releaseOldest(); // the erase
    ASSERT_TRUE(runUntil([&] { return !storage->stored; }));
    EXPECT_EQ(storage->log, (QStringList{"read", "erase"}));
    EXPECT_EQ(account->email(), QStringLiteral("dev@quorvel.test")) << "the login form offers it again";
}

// The proxy keeps back the status answer, so the refresh cannot end. A caller that asked before
// the read ended waits for that refresh, while a caller after the read is answered from the loaded
// token at once.
TEST_F(AccountLoading, ACallerAfterTheReadGetsTheTokenWithoutWaitingForTheRefresh)
{
    const QString token = issueToken();
    storage->stored = token;
    HoldingProxy proxy(server.port());
    ASSERT_TRUE(proxy.listen());
    proxy.holdNextAnswerTo("/api/v1/app/status");
    makeStore(proxy.baseURL());

    const auto early = capture(account->currentToken());
    // heldBytes above zero proves the server already answered the status request and the proxy is
    // sitting on it, so the refresh is in flight.
    ASSERT_TRUE(runUntil([&] { return account->isLoaded() && proxy.heldBytes() > 0; }));
    const auto late = capture(account->currentToken());
    EXPECT_TRUE(late->done);
    EXPECT_EQ(resultOf(late), token);
    EXPECT_FALSE(early->done);

    proxy.release();
    ASSERT_TRUE(runUntil([&] { return early->done; }));
    EXPECT_EQ(resultOf(early), token);
}

// Repeated load calls while the read is held, and one more after loading finished, still leave a
// single read in the log.
TEST_F(AccountLoading, LoadStartsOneReadOnly)
{
    storage->hold = true;
    makeStore();
    account->load();
    account->load();
    drainEvents();
    EXPECT_EQ(storage->log, QStringList{"read"});

    storage->releaseOldest();
    ASSERT_TRUE(runUntil([&] { return account->isLoaded(); }));
    account->load();
    drainEvents();
    EXPECT_EQ(storage->log, QStringList{"read"});
}

// beginReadingToken starts the read ahead of load. The loop runs once with the read ending before
// load is called and once with load waiting for it. In both passes the early read leaves the store
// unloaded, tokenless and silent, and load takes over that same read instead of starting a second.
TEST_F(AccountLoading, AReadBegunEarlyIsTheLoadsAndChangesNothingBeforeIt)
{
    for (const bool readEndsBeforeLoad : {true, false}) {
        SCOPED_TRACE(readEndsBeforeLoad ? "the read ends before the load" : "the load waits for the read");
        storage->log.clear();
        const QString token = issueToken();
        storage->stored = token;
        storage->hold = true;
        makeStore();
        // Counts tokenChanged emissions, which must stay at zero while only the early read has
        // run.
        QSignalSpy tokenChanges(account.get(), &AccountStore::tokenChanged);
        account->beginReadingToken();
        account->beginReadingToken();
        drainEvents();
        ASSERT_EQ(storage->heldCount(), 1);
        if (readEndsBeforeLoad) {
            storage->releaseOldest();
            drainEvents();
        }
        EXPECT_FALSE(account->isLoaded()) << "the token is the load's to take";
        EXPECT_EQ(account->token(), std::nullopt);
        EXPECT_EQ(tokenChanges.count(), 0);
        EXPECT_EQ(requestCount(statusPath), 0) << "no refresh before the load";

        account->load();
        if (!readEndsBeforeLoad)
            storage->releaseOldest();
        ASSERT_TRUE(runUntil([&] { return account->isLoaded(); }));
        EXPECT_EQ(account->token(), token);
        ASSERT_TRUE(runUntil([&] { return requestCount(statusPath) == 1; })) << "the refresh follows the token";
        EXPECT_EQ(storage->log, QStringList{"read"}) << "no second read";
        // Resetting the store and the server's request record lets the next pass count its own
        // status request from zero.
        account.reset();
        server.clearRequests();
    }
}

// A failed read, such as a locked collection, is treated like an empty storage: the load ends with
// no token and no status request even though a token is stored.
TEST_F(AccountLoading, AStorageThatCannotBeReadCountsAsNoToken)
{
    storage->stored = issueToken();
    storage->readFailure = KeychainError(KeychainError::accessDenied, QStringLiteral("The collection is locked"));
    makeStore();
    EXPECT_EQ(resultOf(finish(account->currentToken())), std::nullopt);
    EXPECT_TRUE(account->isLoaded());
    EXPECT_EQ(requestCount(statusPath), 0);
}

using AccountRefresh = AccountFixture;

// The account is registered in mixed case and logged into in lower case. After the refresh the
// store holds the email as the server spells it, saves it to the defaults and signals once.
TEST_F(AccountRefresh, TakesTheEmailExactlyAsTheServerWroteIt)
{
    server.accounts().addAccount({QStringLiteral("Mixed.Case@Quorvel.Test"), QStringLiteral("pw")});
    const auto issued =
        server.accounts().login(QStringLiteral("mixed.case@quorvel.test"), QStringLiteral("pw"), deviceID());
    // std::get assumes the login issued a token; any other alternative would throw
    // bad_variant_access and stop the test.
    storage->stored = std::get<devserver::AccountRegistry::Issued>(issued).token;
    defaults.setValue(QStringLiteral("accountEmail"), QStringLiteral("old@quorvel.test"));
    makeStore();
    // Before the refresh, the email comes from the defaults.
    EXPECT_EQ(account->email(), QStringLiteral("old@quorvel.test"));

    QSignalSpy emailChanged(account.get(), &AccountStore::emailChanged);
    finish(account->currentToken());
    EXPECT_EQ(account->email(), QStringLiteral("Mixed.Case@Quorvel.Test"));
    EXPECT_EQ(storedEmail(), QStringLiteral("Mixed.Case@Quorvel.Test"));
    EXPECT_EQ(emailChanged.count(), 1);
}

// The refresh rewrites the settings file only when the stored email differs from the server's, so
// the same email keeps the inode and another email gets a new one.
TEST_F(AccountRefresh, WritesTheSettingsFileOnlyWhenTheEmailChanged)
{
    struct Case {
        const char *name;
        QString stored;
        bool rewritten;
    };
    const Case cases[] = {
        {"the same e-mail", developer().email, false},
        {"another e-mail", QStringLiteral("old@quorvel.test"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        const QString path = folder.file(QStringLiteral("settings.json"));
        FileDefaultsStore(path).setValue(QStringLiteral("accountEmail"), c.stored);
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

        FileDefaultsStore file(path);
        storage->stored = issueToken();
        // The store is built on this pass's own FileDefaultsStore rather than the fixture's
        // defaults, so the inode check sees exactly its writes.
        account = std::make_unique<AccountStore>(QuorvelAPI(&network, {server.baseURL()}), file, storage);
        finish(account->currentToken());
        ASSERT_EQ(account->email(), developer().email);
        // Pending writes must finish before the second stat, or a write still under way would
        // leave the old inode in place.
        ASSERT_TRUE(file.waitForWrites());

        // Every write replaces the file by a new one: an untouched file keeps its inode.
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten);
        EXPECT_EQ(FileDefaultsStore(path).text(QStringLiteral("accountEmail")), developer().email);
        account.reset();
    }
}

// A 426 update_required on the status endpoint arrives twice and markUpdateRequired is called once
// more, yet onUpdateRequired runs once. The token stays, since this failure does not sign out.
TEST_F(AccountRefresh, UpdateRequiredIsMarkedOnceAndKeepsTheSession)
{
    const QString token = issueToken();
    storage->stored = token;
    server.setFailure(statusPath, devserver::FailureRule::errorCode(QStringLiteral("update_required"), 426));
    makeStore();
    int calls = 0;
    account->onUpdateRequired = [&] { ++calls; };

    finish(account->currentToken());
    finish(account->refresh());
    account->markUpdateRequired();

    EXPECT_TRUE(account->updateRequired());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(account->token(), std::optional<QString>(token));
}

// A 500 with an HTML page changes neither token, email nor updateRequired, and the log holds only
// the read: no erase follows.
TEST_F(AccountRefresh, OtherFailuresLeaveTheStoreAsItIs)
{
    const QString token = issueToken();
    storage->stored = token;
    defaults.setValue(QStringLiteral("accountEmail"), QStringLiteral("kept@quorvel.test"));
    server.setFailure(statusPath, devserver::FailureRule::answer(500, "<html>oops</html>", "text/html"));
    makeStore();
    finish(account->currentToken());
    EXPECT_EQ(account->token(), std::optional<QString>(token));
    EXPECT_EQ(account->email(), QStringLiteral("kept@quorvel.test"));
    EXPECT_FALSE(account->updateRequired());
    EXPECT_EQ(storage->log, QStringList{"read"});
}

using AccountLogin = AccountFixture;

// Login writes the token as the only storage operation, signals tokenChanged once and saves the
// email, yet leaves the store unloaded and sends no status request.
TEST_F(AccountLogin, StoresTheTokenThenTakesTheEmail)
{
    makeStore();
    QSignalSpy tokenChanged(account.get(), &AccountStore::tokenChanged);
    logInAsDeveloper();
    ASSERT_TRUE(account->token());
    EXPECT_EQ(storage->stored, account->token());
    EXPECT_EQ(storage->log, QStringList{"write " + *account->token()});
    EXPECT_EQ(account->email(), developer().email);
    EXPECT_EQ(storedEmail(), developer().email);
    EXPECT_EQ(tokenChanged.count(), 1);
    EXPECT_FALSE(account->isLoaded()) << "login does not load";
    EXPECT_EQ(requestCount(statusPath), 0) << "no refresh follows a login";
}

// Each of two logins reports update_required to its caller, but the callback fires only on the
// first, and no token is kept.
TEST_F(AccountLogin, UpdateRequiredIsMarkedOnceAndStillReported)
{
    server.setFailure(loginPath, devserver::FailureRule::errorCode(QStringLiteral("update_required"), 426));
    makeStore();
    int calls = 0;
    account->onUpdateRequired = [&] { ++calls; };

    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto done = finish(account->login(developer().email, developer().password));
        EXPECT_EQ(errorOf<ServerError>(*done), ServerError::code(QStringLiteral("update_required")));
    }
    EXPECT_TRUE(account->updateRequired());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(account->token());
}

// A wrong password leaves the token, the email and the stored token as the earlier login set them.
TEST_F(AccountLogin, WrongPasswordKeepsTheCurrentSession)
{
    makeStore();
    logInAsDeveloper();
    const std::optional<QString> token = account->token();

    const auto done = finish(account->login(developer().email, QStringLiteral("wrong")));
    EXPECT_EQ(errorOf<ServerError>(*done), ServerError::code(QStringLiteral("invalid_credentials")));
    EXPECT_EQ(account->token(), token);
    EXPECT_EQ(account->email(), developer().email);
    EXPECT_EQ(storage->stored, token);
}

using AccountLogout = AccountFixture;

// There is a storage item but no loaded token, so logout sends no request yet still erases the
// storage, and it never reads it first.
TEST_F(AccountLogout, WithoutATokenSendsNothingAndStillErases)
{
    storage->stored = QStringLiteral("stale-item");
    makeStore();
    finish(account->logout());
    EXPECT_EQ(requestCount(logoutPath), 0);
    ASSERT_TRUE(runUntil([&] { return !storage->stored; }));
    EXPECT_EQ(storage->log, QStringList{"erase"});
}

// Logout sends an empty JSON object with the bearer token exactly once. Whether the server answers
// or fails with 503, the store drops its token, keeps the email and erases the storage.
TEST_F(AccountLogout, WithATokenEndsTheSessionWhateverTheServerAnswers)
{
    const struct {
        const char *name;
        std::optional<devserver::FailureRule> failure;
    } cases[] = {
        {"server answers", std::nullopt},
        {"server fails", devserver::FailureRule::answer(503)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing requests and failures keeps the first pass's records and rules out of the
        // second.
        server.clearRequests();
        server.clearFailures();
        if (c.failure)
            server.setFailure(logoutPath, *c.failure);
        makeStore();
        logInAsDeveloper();
        // The token is copied before logout, because account->token() is empty afterwards.
        const QString token = *account->token();

        finish(account->logout());
        const auto sent = server.requestsTo(logoutPath);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].body, "{}");
        EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token.toUtf8());
        EXPECT_FALSE(account->token());
        EXPECT_EQ(account->email(), developer().email);
        ASSERT_TRUE(runUntil([&] { return !storage->stored; }));
    }
}

using AccountSupport = AccountFixture;

// Without a token, and with a token when the endpoint fails with 500, supportURL falls back to
// supportChatURL.
TEST_F(AccountSupport, FallsBackToTheSupportChatWithoutTokenOrOnFailure)
{
    makeStore();
    EXPECT_EQ(resultOf(finish(account->supportURL())), supportChatURL());

    logInAsDeveloper();
    server.setFailure(supportPath, devserver::FailureRule::answer(500));
    EXPECT_EQ(resultOf(finish(account->supportURL())), supportChatURL());
}

// Only http or https links in any letter case that also have a host are returned. Other schemes, a
// relative path and an https link with no host fall back to supportChatURL.
TEST_F(AccountSupport, OpensOnlyWebLinksFromTheServer)
{
    makeStore();
    logInAsDeveloper();
    const struct {
        const char *url;
        bool opened;
    } cases[] = {
        {"https://support.example/chat?start=1", true},
        {"http://support.example/chat", true},
        {"HTTPS://support.example/chat", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ssh://support.example", false},
        {"tg://resolve?domain=quorvel_support", false},
        {"smb://host/share", false},
        {"/relative/path", false},
        {"https:///no-host", false},
    };
    for (const auto &c : cases) {
        // The answer is forced through setFailure with status 200, so each row serves its own url.
        const QByteArray body = R"({"url":")" + QByteArray(c.url) + R"("})";
        server.setFailure(supportPath, devserver::FailureRule::answer(200, body, "application/json"));
        const QUrl expected = c.opened ? QUrl(QString::fromUtf8(c.url)) : supportChatURL();
        EXPECT_EQ(resultOf(finish(account->supportURL())), expected) << c.url;
    }
}

// The support request carries the bearer token, and the returned link's start query item holds the
// account email.
TEST_F(AccountSupport, AsksTheServerWithTheToken)
{
    makeStore();
    logInAsDeveloper();
    const QUrl url = resultOf(finish(account->supportURL()));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("start")), developer().email);
    EXPECT_EQ(server.requestsTo(supportPath).value(0).header("Authorization"), "Bearer " + account->token()->toUtf8());
}
