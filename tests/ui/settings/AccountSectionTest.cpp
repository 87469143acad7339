/*
 * Tests AccountSection, the login form, against a local development server and a token storage
 * held in memory. SetUp starts the server, builds an AccountStore over it and a fresh section;
 * tests fill the fields, submit by Return or by submit(), wait with runUntil until the section is
 * no longer busy, then read the server's recorded requests, the fields, the message line and the
 * callbacks. The callbacks count sign-ins and collect the remedies performed, and a recording link
 * opener stands in for the system browser. Tests that need another storage or remembered address
 * replace the store and then call makeSection, so the new section uses the new store.
 */
#include "ui/settings/AccountSection.h"
#include "DevServer.h"
#include "account/FakeTokenStorage.h"
#include "base/DefaultsStore.h"
#include "base/async/Cancelled.h"
#include "core/account/AccountStore.h"
#include "support/EventLoop.h"
#include "ui/controls/PillButton.h"
#include "ui/settings/LinkOpener.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::ui {
namespace {

using test::drainEvents;
using test::runUntil;

// The path the server records logins under; request counts and sent addresses are filtered by it.
const QString loginPath = QStringLiteral("api/v1/app/login");

// Keeps every address asked for and reports success only for what isWebAddress accepts, without
// opening anything.
class RecordingLinks final : public LinkOpener {
public:
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return isWebAddress(url);
    }
};

// Every message the program logs while a test runs.
QStringList loggedLines;

// Keeps the text of every message whatever its type; installed only while the password test runs.
void keepLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedLines.append(message);
}

// The account block over the development backend and a token storage in memory.
class AccountSectionFixture : public ::testing::Test {
protected:
    // The ASSERT ends the test if the server cannot listen, before the store is built with the
    // server's base URL.
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        account = std::make_unique<AccountStore>(QuorvelAPI(&network, {server.baseURL()}), defaults, storage);
        makeSection();
    }

    // Replaces any earlier section; the first callback counts successful sign-ins and the second
    // collects each remedy the section asks to perform.
    void makeSection()
    {
        section = std::make_unique<AccountSection>(
            *account, [this] { ++signedIn; }, [this](Remedy remedy) { performed.append(remedy); }, links);
        section->show();
    }

    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // Sets the texts directly, without key events, so no field reacts to typing.
    void typeCredentials(const QString &email, const QString &password)
    {
        section->emailField()->setText(email);
        section->passwordField()->setText(password);
    }

    void pressReturn(QLineEdit *field) { QTest::keyClick(field, Qt::Key_Return); }

    // runUntil gives false if it gave up waiting; callers assert on it.
    bool waitForLoginToEnd()
    {
        return runUntil([&] { return !section->isBusy(); });
    }

    // Reads the email value from each recorded login body as JSON; a body without that key gives
    // an empty string.
    QList<QString> sentEmails() const
    {
        QList<QString> emails;
        for (const auto &request : server.requestsTo(loginPath))
            emails.append(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("email")).toString());
        return emails;
    }

    devserver::DevAccount developer = devserver::DevServer::defaultAccount();
    devserver::DevServer server;
    QNetworkAccessManager network;
    MemoryDefaultsStore defaults;
    // Shared because the store takes shared ownership of its storage.
    std::shared_ptr<test::FakeTokenStorage> storage = std::make_shared<test::FakeTokenStorage>();
    std::unique_ptr<AccountStore> account;
    RecordingLinks links;
    int signedIn = 0;
    QList<Remedy> performed;
    // Declared last so it is destroyed first, before the store, opener and counters its callbacks
    // use.
    std::unique_ptr<AccountSection> section;
};

// One row: the typed address and whether the login button should be enabled for it.
struct EmailInput {
    const char *name;
    QString typed;
    bool buttonEnabled;
};

class AccountEmailInputs : public AccountSectionFixture, public ::testing::WithParamInterface<EmailInput> {};

// The button follows the trimmed address, but Return in the password field sends in every row;
// three blank spaces disable the button yet still send one request with an empty address, and the
// backend's refusal is shown.
TEST_P(AccountEmailInputs, TheButtonFollowsTheTrimmedAddressAndReturnAlwaysSends)
{
    const EmailInput &input = GetParam();
    typeCredentials(input.typed, QStringLiteral("secret"));
    EXPECT_EQ(section->loginButton()->isEnabled(), input.buttonEnabled);

    pressReturn(section->passwordField());
    ASSERT_TRUE(waitForLoginToEnd());
    ASSERT_EQ(sentEmails().size(), 1);
    // QString::trimmed removes any character QChar::isSpace accepts, the no-break space among
    // them, so that row expects the bare address.
    const QString trimmed = input.typed.trimmed();
    EXPECT_EQ(sentEmails().front(), trimmed);
    EXPECT_EQ(section->emailField()->text(), input.typed) << "the field keeps what was typed";
    EXPECT_TRUE(section->failure()) << "the backend's answer is shown";
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AccountEmailInputs,
    ::testing::Values(EmailInput{"Empty", QString(), false}, EmailInput{"Spaces", QStringLiteral("   "), false},
                      EmailInput{"Tabs", QStringLiteral("\t\t"), false},
                      EmailInput{"SpacesAndTabsAround", QStringLiteral(" \tnobody@quorvel.test \t"), true},
                      EmailInput{"NoBreakSpaceAround", QStringLiteral("\u00a0nobody@quorvel.test"), true}),
    [](const auto &info) { return std::string(info.param.name); });

using AccountForm = AccountSectionFixture;

TEST_F(AccountForm, ReturnInTheEmailFieldSendsNothing)
{
    typeCredentials(developer.email, developer.password);
    pressReturn(section->emailField());
    drainEvents();
    EXPECT_FALSE(section->isBusy());
    EXPECT_TRUE(server.requestsTo(loginPath).isEmpty());
}

// The wrong password makes the login end in a failure; the second Return and the direct submit
// during the run must add no request, and the button title returns to its idle text.
TEST_F(AccountForm, ASecondReturnWhileALoginRunsSendsNothing)
{
    typeCredentials(developer.email, QStringLiteral("wrong"));
    pressReturn(section->passwordField());
    EXPECT_TRUE(section->isBusy());
    EXPECT_EQ(section->loginButton()->title(), QStringLiteral("Вхожу…"));
    EXPECT_FALSE(section->loginButton()->isEnabled());
    pressReturn(section->passwordField());
    section->submit();
    ASSERT_TRUE(waitForLoginToEnd());
    // Draining after the login ends lets any extra queued request reach the server before the
    // count.
    drainEvents();
    EXPECT_EQ(server.requestsTo(loginPath).size(), 1);
    EXPECT_EQ(section->loginButton()->title(), QStringLiteral("Войти"));
}

TEST_F(AccountForm, AFailureKeepsThePasswordAndASuccessClearsItAndReportsOnce)
{
    typeCredentials(developer.email, QStringLiteral("wrong"));
    section->submit();
    ASSERT_TRUE(waitForLoginToEnd());
    ASSERT_TRUE(section->failure());
    // The message line shows exactly the failure text.
    EXPECT_EQ(section->messageLine()->text(), *section->failure());
    EXPECT_EQ(section->passwordField()->text(), QStringLiteral("wrong"));
    EXPECT_FALSE(section->remedyButton()->isVisibleTo(section.get()));
    EXPECT_EQ(signedIn, 0);

    section->passwordField()->setText(developer.password);
    section->submit();
    ASSERT_TRUE(waitForLoginToEnd());
    EXPECT_EQ(signedIn, 1);
    EXPECT_FALSE(section->failure());
    EXPECT_TRUE(section->passwordField()->text().isEmpty());
    EXPECT_TRUE(section->isSignedInView());
    // The signed-in address arrives after the login ends, so it is waited for.
    ASSERT_TRUE(runUntil([&] { return section->emailLabel()->text() == developer.email; }));
    EXPECT_TRUE(section->signOutButton()->isVisibleTo(section.get()));
    EXPECT_FALSE(section->emailField()->isVisibleTo(section.get()));
}

TEST_F(AccountForm, UpdateRequiredOffersTheUpdateAndPerformsIt)
{
    // The server answers the login with the update_required error code and status 426, which the
    // section turns into the update remedy.
    server.setFailure(loginPath, devserver::FailureRule::errorCode(QStringLiteral("update_required"), 426));
    typeCredentials(developer.email, developer.password);
    section->submit();
    ASSERT_TRUE(waitForLoginToEnd());
    ASSERT_EQ(section->remedy(), Remedy(Remedy::update));
    ASSERT_TRUE(section->remedyButton()->isVisibleTo(section.get()));
    EXPECT_EQ(section->remedyButton()->title(), QStringLiteral("Обновить"));
    // Clicking the remedy button passes the remedy to the fixture's callback.
    QTest::mouseClick(section->remedyButton(), Qt::LeftButton);
    EXPECT_EQ(performed, QList<Remedy>{Remedy::update});

    // A later failure without a remedy takes the button away.
    server.clearFailures();
    // With failures cleared, the wrong password gives a plain failure that carries no remedy.
    section->passwordField()->setText(QStringLiteral("wrong"));
    section->submit();
    ASSERT_TRUE(waitForLoginToEnd());
    EXPECT_FALSE(section->remedy());
    EXPECT_FALSE(section->remedyButton()->isVisibleTo(section.get()));
}

// A storage whose every write is stopped, as one going away with the program would be.
class StoppedWrites final : public TokenStorage {
public:
    // Reads find no token; every write throws Cancelled, so a login the server accepts still fails
    // when the token is stored.
    QCoro::Task<std::optional<QString>> read() override { co_return std::nullopt; }
    QCoro::Task<void> write(QString) override
    {
        // The co_return makes this a coroutine, so the exception is thrown inside the task and
        // reaches whoever awaits it.
        throw Cancelled();
        co_return;
    }
};

TEST_F(AccountForm, ACancelledLoginEndsWithoutAMessage)
{
    account = std::make_unique<AccountStore>(QuorvelAPI(&network, {server.baseURL()}), defaults,
                                             std::make_shared<StoppedWrites>());
    makeSection();
    typeCredentials(developer.email, QStringLiteral("wrong"));
    section->submit();
    // A first login with a wrong password leaves a failure, so the cancelled one must clear it.
    ASSERT_TRUE(waitForLoginToEnd());
    ASSERT_TRUE(section->failure());

    section->passwordField()->setText(developer.password);
    section->submit();
    ASSERT_TRUE(waitForLoginToEnd());
    EXPECT_FALSE(section->failure());
    EXPECT_FALSE(section->remedy());
    EXPECT_EQ(section->messageLine()->text(), AccountSection::registrationHint());
    EXPECT_EQ(section->loginButton()->title(), QStringLiteral("Войти"));
    EXPECT_EQ(signedIn, 0);
    EXPECT_FALSE(account->token());
    EXPECT_EQ(section->passwordField()->text(), developer.password);
}

// The section is destroyed right after submit; the sign-in is still reported once and the token
// stored.
TEST_F(AccountForm, ASuccessIsReportedAlsoWhenTheBlockHasGone)
{
    typeCredentials(developer.email, developer.password);
    section->submit();
    section.reset();
    ASSERT_TRUE(runUntil([&] { return signedIn == 1; }));
    ASSERT_TRUE(runUntil([&] { return account->token().has_value(); }));
    // Draining before the last check catches a second report.
    drainEvents();
    EXPECT_EQ(signedIn, 1);
}

TEST_F(AccountForm, ThePasswordIsNeverLogged)
{
    const QString password = QStringLiteral("very-secret-passphrase");
    loggedLines.clear();
    // The handler is installed around two logins, one refused and one accepted, and restored
    // before the ASSERT so a failing wait does not leave it in place.
    const QtMessageHandler previous = qInstallMessageHandler(keepLine);
    typeCredentials(developer.email, password);
    section->submit();
    const bool ended = waitForLoginToEnd();
    section->passwordField()->setText(developer.password);
    section->submit();
    const bool ended2 = waitForLoginToEnd();
    qInstallMessageHandler(previous);
    ASSERT_TRUE(ended && ended2);
    for (const QString &line : loggedLines)
        EXPECT_FALSE(line.contains(password) || line.contains(developer.password)) << line.toStdString();
}

TEST_F(AccountForm, ShowingFillsAnEmptyFieldWithTheRememberedAddressOnly)
{
    // The address is remembered under accountEmail in the defaults; the store built over them
    // offers it and showing puts it into an empty field.
    defaults.setValue(QStringLiteral("accountEmail"), QStringLiteral("remembered@quorvel.test"));
    account = std::make_unique<AccountStore>(QuorvelAPI(&network, {server.baseURL()}), defaults, storage);
    makeSection();
    EXPECT_EQ(section->emailField()->text(), QStringLiteral("remembered@quorvel.test"));

    section->hide();
    section->emailField()->setText(QStringLiteral("typed@quorvel.test"));
    // Showing again with text in the field leaves that text alone.
    section->show();
    EXPECT_EQ(section->emailField()->text(), QStringLiteral("typed@quorvel.test"));
}

TEST_F(AccountForm, SigningOutBringsTheFormBack)
{
    typeCredentials(developer.email, developer.password);
    section->submit();
    ASSERT_TRUE(runUntil([&] { return section->isSignedInView(); }));
    // Signing out brings the form back with the address still filled in and the registration hint.
    QTest::mouseClick(section->signOutButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return !section->isSignedInView(); }));
    EXPECT_TRUE(section->emailField()->isVisibleTo(section.get()));
    EXPECT_EQ(section->emailField()->text(), developer.email);
    EXPECT_EQ(section->messageLine()->text(), AccountSection::registrationHint());
}

TEST_F(AccountForm, TheLinksOpenTheSitesPages)
{
    // The two link buttons are found among all child buttons by their visible texts; the expected
    // order of opened links follows the order findChildren gives.
    const auto buttons = section->findChildren<QAbstractButton *>();
    QStringList opened;
    for (QAbstractButton *button : buttons) {
        if (button->text() == QStringLiteral("Регистрация") || button->text() == QStringLiteral("Забыли пароль?"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_EQ(links.opened.size(), 2);
    EXPECT_TRUE(links.opened[0].path().endsWith(QStringLiteral("register")));
    EXPECT_TRUE(links.opened[1].path().endsWith(QStringLiteral("reset-password")));
}

// Only http and https, in any case, with a host count as web addresses; other schemes and an https
// address without a host are refused, and so the system opener refuses a file address.
TEST(LinkOpener, OpensOnlyWebAddresses)
{
    EXPECT_TRUE(LinkOpener::isWebAddress(QUrl(QStringLiteral("https://t.me/quorvel"))));
    EXPECT_TRUE(LinkOpener::isWebAddress(QUrl(QStringLiteral("HTTP://quorvel.test/chat"))));
    EXPECT_FALSE(LinkOpener::isWebAddress(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(LinkOpener::isWebAddress(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_FALSE(LinkOpener::isWebAddress(QUrl(QStringLiteral("tg://resolve?domain=quorvel"))));
    EXPECT_FALSE(LinkOpener::isWebAddress(QUrl(QStringLiteral("https:///no-host"))));
    EXPECT_FALSE(LinkOpener::system().open(QUrl(QStringLiteral("file:///etc/passwd"))));
}

} // namespace
} // namespace quorvel::ui
