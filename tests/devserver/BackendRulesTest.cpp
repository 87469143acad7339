/*
 * Unit tests for the development backend's rule pieces, run without a network. They cover the
 * account registry's logins and sessions, the text rewriter's modes and refusal codes, the parser
 * for injected failure rules, and the command line parser. Registry results come back as a
 * std::variant of a value or a refusal-code string. The two helpers flatten such a result to a
 * plain string, which is empty when the other alternative holds.
 */
#include "AccountRegistry.h"
#include "CommandLine.h"
#include "FailureRule.h"
#include "TextRewriter.h"

#include <gtest/gtest.h>

namespace quorvel::devserver {
namespace {

// Returns the issued token, or an empty string when login answered with a refusal code.
QString tokenOf(const std::variant<AccountRegistry::Issued, QString> &issued)
{
    const auto *login = std::get_if<AccountRegistry::Issued>(&issued);
    return login ? login->token : QString();
}

// Returns the refusal code, or an empty string when the token authorized a session.
QString refusal(const std::variant<AccountRegistry::Session, QString> &authorized)
{
    const auto *code = std::get_if<QString>(&authorized);
    return code ? *code : QString();
}

TEST(AccountRegistryTest, OneLiveSessionPerAccount)
{
    AccountRegistry registry;
    registry.addAccount({"a@b.c", "secret"});

    // A wrong password and an unknown email give the same invalid_credentials code.
    EXPECT_EQ(std::get<QString>(registry.login("a@b.c", "wrong", "D1")), QStringLiteral("invalid_credentials"));
    EXPECT_EQ(std::get<QString>(registry.login("x@b.c", "secret", "D1")), QStringLiteral("invalid_credentials"));

    const QString first = tokenOf(registry.login("A@B.C", "secret", "D1"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(std::get<AccountRegistry::Session>(registry.authorize(first)).email, QStringLiteral("a@b.c"));

    // The same device again: the old token is simply gone.
    const QString again = tokenOf(registry.login("a@b.c", "secret", "D1"));
    EXPECT_NE(again, first);
    // A repeat login from the same device answers plain unauthorized for the old token, not
    // device_revoked.
    EXPECT_EQ(refusal(registry.authorize(first)), QStringLiteral("unauthorized"));

    // Another device: the previous device learns why.
    const QString other = tokenOf(registry.login("a@b.c", "secret", "D2"));
    // A login from D2 marks the earlier token device_revoked, while the new token authorizes, so
    // its refusal is empty.
    EXPECT_EQ(refusal(registry.authorize(again)), QStringLiteral("device_revoked"));
    EXPECT_EQ(refusal(registry.authorize(other)), QString());

    EXPECT_TRUE(registry.logout(other));
    // logout reports whether a session ended, so a second call on the same token returns false.
    EXPECT_FALSE(registry.logout(other));
    EXPECT_EQ(refusal(registry.authorize(other)), QStringLiteral("unauthorized"));
    // An empty token is refused as unauthorized, like an unknown one.
    EXPECT_EQ(refusal(registry.authorize(QString())), QStringLiteral("unauthorized"));
}

TEST(TextRewriterTest, EachModeRewritesPredictably)
{
    struct Row {
        const char *mode;
        QString instruction;
        QString text;
        QString expected;
    };
    // asIs keeps even double spaces. cleanup drops filler words and commas, collapses space runs
    // and capitalizes the first word. prompt trims and prefixes Задача. Custom instructions are
    // trimmed and matched without case for upper, lower and reverse, and reverse reverses word
    // order. Any other instruction is put in brackets before the text.
    const Row table[] = {
        {"asIs", {}, "ну  как бы так", "ну  как бы так"},
        {"cleanup", {}, "ну, э  привет   типа мир.", "Привет мир."},
        {"prompt", {}, " сделай отчёт ", "Задача: сделай отчёт"},
        {"postirony", {}, "всё хорошо", "всё хорошо (но это не точно)"},
        {"custom", "upper", "тихо", "ТИХО"},
        {"custom", " LOWER ", "ГРОМКО", "громко"},
        {"custom", "reverse", "раз два  три", "три два раз"},
        {"custom", "Пиши как пират", "привет", "[Пиши как пират] привет"},
    };
    for (const Row &row : table) {
        const auto result = TextRewriter::rewrite(row.text, QString::fromLatin1(row.mode), row.instruction);
        // ASSERT stops at the first refused row, because std::get<QString> would throw on the
        // Rejected alternative.
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << row.mode;
        EXPECT_EQ(std::get<QString>(result), row.expected) << row.mode;
    }
}

TEST(TextRewriterTest, RefusalsCarryTheBackendCodes)
{
    struct Row {
        QString text;
        QString mode;
        QString instruction;
        QString code;
    };
    // Each limit is tested one past its maximum. An instruction of only spaces counts as
    // bad_instruction. Text that is nothing but filler gives empty after cleanup.
    const Row table[] = {
        {QString(TextRewriter::maxTextLength + 1, u'а'), "asIs", {}, "too_long"},
        {"текст", "custom", "   ", "bad_instruction"},
        {"текст", "custom", QString(TextRewriter::maxInstructionLength + 1, u'и'), "bad_instruction"},
        {"текст", "poetry", {}, "unknown_mode"},
        {"ну э", "cleanup", {}, "empty"},
    };
    for (const Row &row : table) {
        const auto result = TextRewriter::rewrite(row.text, row.mode, row.instruction);
        ASSERT_TRUE(std::holds_alternative<TextRewriter::Rejected>(result)) << row.code.toStdString();
        EXPECT_EQ(std::get<TextRewriter::Rejected>(result).code, row.code);
    }
    // The instruction limit counts characters, not UTF-16 units.
    const QString emoji = QString::fromUcs4(U"😀").repeated(TextRewriter::maxInstructionLength);
    // The repeated emoji take twice as many UTF-16 units as the limit, yet the rewrite is still
    // accepted.
    EXPECT_TRUE(std::holds_alternative<QString>(TextRewriter::rewrite("текст", "custom", emoji)));
}

TEST(FailureRuleTest, ParsesTheCommandLineForms)
{
    struct Row {
        const char *text;
        QString path;
        std::optional<int> status;
        std::optional<QString> code;
        bool stall;
    };
    const Row table[] = {
        {"api/v1/process=too_long", "/api/v1/process", std::nullopt, "too_long", false},
        {"/api/v1/app/status=426", "/api/v1/app/status", 426, std::nullopt, false},
        {"api/v1/process=500:service", "/api/v1/process", 500, "service", false},
        {"api/v1/app/login=stall", "/api/v1/app/login", std::nullopt, std::nullopt, true},
    };
    for (const Row &row : table) {
        // A missing leading slash is added to the path. The right side is a code, a status,
        // status:code, or stall.
        const auto parsed = FailureRule::parse(QString::fromLatin1(row.text));
        ASSERT_TRUE(parsed.has_value()) << row.text;
        EXPECT_EQ(parsed->first, row.path) << row.text;
        EXPECT_EQ(parsed->second.status, row.status) << row.text;
        EXPECT_EQ(parsed->second.code, row.code) << row.text;
        EXPECT_EQ(parsed->second.stall, row.stall) << row.text;
    }
    // Refused forms: no equals sign, an empty path, an empty right side, status 600, a status with
    // an empty code, and a code containing a space.
    for (const char *bad : {"api/v1/process", "=busy", "api/v1/process=", "api/v1/process=600", "a=500:", "a=bad code"})
        EXPECT_FALSE(FailureRule::parse(QString::fromLatin1(bad)).has_value()) << bad;

    // A bare code answers 400 on HTTP endpoints.
    EXPECT_EQ(FailureRule::errorCode("busy").response().status, 400);
    // The body is a JSON object whose error field holds the code.
    EXPECT_EQ(FailureRule::errorCode("busy").response().body, "{\"error\":\"busy\"}");
}

TEST(CommandLineTest, ReadsPortAccountsAndFailures)
{
    // Both --opt=value and --opt value forms are read. An account splits at its first colon, so
    // the password p:w keeps its own colon.
    const CommandLineOutcome parsed =
        CommandLine::parse({"quorvel-devserver", "--port", "5080", "--account=a@b.c:p:w", "--account", "x@y.z:q",
                            "--fail", "api/v1/process=busy", "--support-url", "https://chat.example/s"});
    ASSERT_TRUE(parsed.options.has_value()) << parsed.message.toStdString();
    EXPECT_EQ(parsed.options->port, 5080);
    const QList<DevAccount> accounts{{"a@b.c", "p:w"}, {"x@y.z", "q"}};
    EXPECT_EQ(parsed.options->server.accounts, accounts);
    ASSERT_EQ(parsed.options->server.failures.size(), 1);
    EXPECT_EQ(parsed.options->server.failures.first().first, QStringLiteral("/api/v1/process"));
    EXPECT_EQ(parsed.options->server.supportChatURL, QUrl("https://chat.example/s"));

    // --help sets helpRequested and returns a message that is expected to mention development and
    // reverse.
    const CommandLineOutcome help = CommandLine::parse({"quorvel-devserver", "--help"});
    EXPECT_TRUE(help.helpRequested);
    EXPECT_TRUE(help.message.contains(QStringLiteral("development")));
    EXPECT_TRUE(help.message.contains(QStringLiteral("reverse")));

    // Each list must give no options, a non-empty message and no help flag. The lists hold a port
    // above 65535, a port with no value, an account without a colon, one with an empty password, a
    // bad failure rule, an unknown option and a relative support URL.
    const QStringList bad[] = {
        {"d", "--port", "70000"}, {"d", "--port"},  {"d", "--account", "nopassword"},        {"d", "--account", "a@b:"},
        {"d", "--fail", "x"},     {"d", "--bogus"}, {"d", "--support-url", "relative/path"},
    };
    for (const QStringList &arguments : bad) {
        const CommandLineOutcome outcome = CommandLine::parse(arguments);
        EXPECT_FALSE(outcome.options.has_value()) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(outcome.message.isEmpty());
        EXPECT_FALSE(outcome.helpRequested);
    }
}

} // namespace
} // namespace quorvel::devserver
