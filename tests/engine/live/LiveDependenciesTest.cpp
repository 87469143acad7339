/*
 * Tests the DictationDependencies built by makeLiveDependencies against the account fixture's test
 * server: handing out the device token, signing out on revoked sessions, rewrite requests,
 * background account refresh, activity and hot keys. Each test gets a fresh store, a fake hot key
 * backend behind a real HotKeyCenter and a recording activity, all handed over through
 * LiveDependencyParts in SetUp.
 */
#include "AccountFixture.h"

#include "core/hotkeys/FakeHotKeyBackend.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "engine/session/LiveDependencies.h"

#include <QNetworkReply>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

const QString processPath = QStringLiteral("api/v1/process");
const QString statusPath = QStringLiteral("api/v1/app/status");

// Records each call as text so a test compares the whole sequence; begin gives a non-null token so
// end can tell a real token from none.
class RecordingActivity : public ProcessActivity {
public:
    Token begin(const QString &reason) override
    {
        calls << "begin " + reason;
        return std::make_shared<int>(1);
    }
    void end(const Token &token) override { calls << QStringLiteral("end %1").arg(token ? "token" : "none"); }
    QStringList calls;
};

class LiveDependencies : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        // Order matters: the base fixture first, then the store, then the dependencies built over
        // account, center and parts.
        makeStore();
        LiveDependencyParts parts;
        // Requests go through the fixture's network manager to its server's base URL, so
        // requestCount sees each one.
        parts.api = QuorvelAPI(&network, {server.baseURL()});
        parts.activity = activity;
        deps = makeLiveDependencies(*account, center, parts);
    }

    // Runs the coroutine to its end with finish and gives its value, or none when it failed.
    std::optional<QString> deviceToken() { return resultOf(finish(deps.deviceToken({}))); }

    std::shared_ptr<FakeHotKeyBackend> backend = std::make_shared<FakeHotKeyBackend>();
    HotKeyCenter center{backend};
    std::shared_ptr<RecordingActivity> activity = std::make_shared<RecordingActivity>();
    DictationDependencies deps;
};

// signedOut arrives for the token this session handed out, so the account loses its token.
TEST_F(LiveDependencies, RevokedRecognitionSignsOutTheSessionThatAsked)
{
    logInAsDeveloper();
    const QString token = *account->token();
    EXPECT_EQ(deviceToken(), token);
    deps.signedOut();
    EXPECT_EQ(account->token(), std::nullopt);
}

// After the second login the account holds a newer token; a signedOut meant for the session that
// was replaced must leave it in place.
TEST_F(LiveDependencies, LateRevocationOfAReplacedSessionLeavesTheNewLoginAlone)
{
    logInAsDeveloper();
    ASSERT_TRUE(deviceToken());
    logInAsDeveloper();
    const std::optional<QString> newer = account->token();
    deps.signedOut();
    EXPECT_EQ(account->token(), newer);
}

// Without a login the request fails as unauthorized before any network call: the server saw no
// process request.
TEST_F(LiveDependencies, RewriteWithoutATokenFailsUnauthorizedAndSendsNothing)
{
    const auto done = finish(deps.process("текст", ProcessingRequest::builtIn(ProcessingMode::cleanup), {}));
    const std::optional<ServerError> error = errorOf<ServerError>(*done);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isCode(u"unauthorized"));
    EXPECT_EQ(requestCount(processPath), 0);
}

// issueToken for another device revokes this device's token on the server; the rewrite fails with
// a revoked session, and the account's token is cleared too.
TEST_F(LiveDependencies, RewriteWithARevokedTokenSignsOutAndPassesTheErrorOn)
{
    logInAsDeveloper();
    // Another device takes the account over: this device's token is revoked.
    issueToken(QStringLiteral("OTHER-DEVICE"));
    const auto done = finish(deps.process("текст", ProcessingRequest::builtIn(ProcessingMode::cleanup), {}));
    const std::optional<ServerError> error = errorOf<ServerError>(*done);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isSessionRevoked());
    EXPECT_EQ(account->token(), std::nullopt);
}

TEST_F(LiveDependencies, RewriteReturnsTheBackendsText)
{
    logInAsDeveloper();
    const auto done = finish(deps.process("текст", ProcessingRequest::builtIn(ProcessingMode::cleanup), {}));
    ASSERT_TRUE(done->value) << done->errorText();
    EXPECT_FALSE(done->value->isEmpty());
    EXPECT_EQ(requestCount(processPath), 1);
}

// accessChanged returns before the refresh is sent: the status count is unchanged at first and
// rises by one once the event loop runs.
TEST_F(LiveDependencies, AccessChangedRefreshesTheAccountInTheBackground)
{
    logInAsDeveloper();
    const qsizetype before = requestCount(statusPath);
    int answers = 0;
    QObject::connect(&network, &QNetworkAccessManager::finished, &network, [&] { ++answers; });
    deps.accessChanged();
    EXPECT_EQ(requestCount(statusPath), before);
    EXPECT_TRUE(runUntil([&] { return requestCount(statusPath) == before + 1; }));
    // The refresh ends with its answer, before the store goes.
    EXPECT_TRUE(runUntil([&] { return answers == 1; }));
    // Runs events still queued after the answer before the fixture is torn down.
    drainEvents();
}

TEST_F(LiveDependencies, ActivityCarriesTheReasonAndHotKeysGoToTheCenter)
{
    // The activity gets the reason text on begin, and end receives the same token begin gave.
    const DictationDependencies::ActivityToken token = deps.beginActivity();
    deps.endActivity(token);
    EXPECT_EQ(activity->calls, (QStringList{"begin Идёт диктовка", "end token"}));

    int presses = 0;
    const std::optional<quint32> id = deps.registerHotKey(HotKey{HotKey::keyCodeEscape, 0}, [&] { ++presses; });
    ASSERT_TRUE(id);
    // A press followed by a release counts once.
    backend->fire(*id, true);
    backend->fire(*id, false);
    EXPECT_EQ(presses, 1);
    deps.unregisterHotKey(*id);
    // Unregistering reaches the backend with the same id registration gave.
    EXPECT_EQ(backend->calls.back(), "unregister " + std::to_string(*id));
}

// The parts leave sound and frontmost app unset, so playSound does nothing and frontmostApp gives
// none.
TEST_F(LiveDependencies, MissingPartsPlayAndFindNothing)
{
    deps.playSound(QStringLiteral("Tink"));
    EXPECT_EQ(deps.frontmostApp(), std::nullopt);
}

} // namespace
} // namespace quorvel::test
