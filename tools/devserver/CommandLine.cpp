/*
 * Parses the devserver's arguments into a CommandLine and builds its help text. parse() walks the
 * arguments once, splits each option into a name and a value, then checks the value for that
 * option. The first bad argument ends parsing with an error message, and a help flag ends it with
 * the help text. Later values of single-valued options replace earlier ones, while repeatable
 * options append.
 */
#include "CommandLine.h"

#include "TextRewriter.h"

namespace quorvel::devserver {

QString CommandLine::helpText()
{
    // The help names the default account so it can be used without --account; %1 and %2 take its
    // e-mail and password, and the rewriter's own description follows.
    const DevAccount account = DevServer::defaultAccount();
    return QStringLiteral(
               "Usage: quorvel-devserver [options]\n"
               "\n"
               "A local development backend for Quorvel: the backend API and the recognition WebSocket on one\n"
               "loopback port (127.0.0.1). For development and tests only: accounts, tokens and requests live in\n"
               "memory, nothing is encrypted.\n"
               "\n"
               "Options:\n"
               "  --port N                 port to listen on; 0 (the default) picks a free one. The first line of\n"
               "                           output is the base URL to build the application with.\n"
               "  --account EMAIL:PASSWORD an account that may log in (repeatable). Without any, the account\n"
               "                           %1:%2 is used.\n"
               "  --fail PATH=SPEC         force an answer on an endpoint (repeatable). SPEC is one of:\n"
               "                             CODE         error body {\"error\":CODE} with status 400; on\n"
               "                                          api/v1/transcribe the socket is accepted and sends\n"
               "                                          {\"error_code\":CODE}\n"
               "                             STATUS       that status with an empty body (on api/v1/transcribe\n"
               "                                          the upgrade is refused with it)\n"
               "                             STATUS:CODE  that status with the error body\n"
               "                             stall        read the request, never answer\n"
               "                           e.g. --fail api/v1/process=500:service --fail api/v1/app/status=426\n"
               "  --support-url URL        base of the links api/v1/app/support-link hands out\n"
               "  --recognizer NAME        what recognises the audio on api/v1/transcribe: pocketsphinx (the\n"
               "                           default: offline English recognition) or scripted (the words\n"
               "                           \"one two three ...\", one per 0.5 s of audio)\n"
               "  --recognition-fail SPEC  make recognition fail (repeatable): silent (never answer),\n"
               "                           no-finished (omit \"finished\"), drop-after=BYTES (drop the\n"
               "                           connection after that much audio), busy-first (the first socket\n"
               "                           answers \"busy\"), error-after=MESSAGES:CODE\n"
               "  -h, --help               this text\n"
               "\n"
               "Logging in from a second device revokes the first device's token (device_revoked).\n"
               "\n")
               .arg(account.email, account.password) +
           TextRewriter::description();
}

CommandLineOutcome CommandLine::parse(const QStringList &arguments)
{
    CommandLine options;
    // Error outcomes carry no options and helpRequested false, so callers tell an error from help
    // only by that flag.
    auto fail = [](const QString &message) { return CommandLineOutcome{std::nullopt, message, false}; };

    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Help is honoured only when reached: an earlier bad argument has already returned its
        // error, and arguments after the help flag are never looked at.
        if (argument == u"-h" || argument == u"--help")
            return CommandLineOutcome{std::nullopt, helpText(), true};

        QString name = argument;
        QString value;
        const qsizetype equals = argument.indexOf(u'=');
        // Two spellings are accepted: --port=8080 splits at the first '=', so
        // --fail=api/v1/process=500 gives name --fail and value api/v1/process=500; the bare form
        // takes the next argument as the value.
        if (argument.startsWith(u"--") && equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        } else if (name == u"--port" || name == u"--account" || name == u"--fail" || name == u"--support-url" ||
                   name == u"--recognizer" || name == u"--recognition-fail") {
            if (i + 1 >= arguments.size())
                return fail(QStringLiteral("%1 needs a value").arg(name));
            // Consuming the value here makes the loop's increment step past it.
            value = arguments[++i];
        } else {
            // Anything without the -- prefix and an '=' that is not a known bare option, such as
            // -x, stops here.
            return fail(QStringLiteral("unknown argument: %1").arg(argument));
        }

        if (name == u"--port") {
            bool ok = false;
            // toUInt fails on non-digits; the bound turns 70000 into an error instead of a
            // truncated quint16.
            const uint port = value.toUInt(&ok);
            if (!ok || port > 65535)
                return fail(QStringLiteral("--port needs a number from 0 to 65535"));
            options.port = quint16(port);
        } else if (name == u"--account") {
            const qsizetype colon = value.indexOf(u':');
            // colon <= 0 covers a missing colon and an empty e-mail, the second check an empty
            // password; the split is at the first colon, so a:b:c gives e-mail a and password b:c.
            if (colon <= 0 || colon == value.size() - 1)
                return fail(QStringLiteral("--account needs EMAIL:PASSWORD"));
            options.server.accounts.append({value.left(colon), value.mid(colon + 1)});
        } else if (name == u"--fail") {
            std::optional<std::pair<QString, FailureRule>> rule = FailureRule::parse(value);
            if (!rule)
                return fail(QStringLiteral("--fail needs PATH=CODE, PATH=STATUS, PATH=STATUS:CODE or PATH=stall"));
            // Several rules for one path are all kept here; DevServer::setFailure later leaves
            // only the last of them.
            options.server.failures.append(std::move(*rule));
        } else if (name == u"--support-url") {
            // StrictMode refuses malformed input and the relative check demands a scheme, so
            // example.org/chat is refused.
            const QUrl url(value, QUrl::StrictMode);
            if (!url.isValid() || url.isRelative())
                return fail(QStringLiteral("--support-url needs an absolute URL"));
            options.server.supportChatURL = url;
        } else if (name == u"--recognizer") {
            if (value != u"pocketsphinx" && value != u"scripted")
                return fail(QStringLiteral("--recognizer needs pocketsphinx or scripted"));
            options.recognizer = value;
        } else if (name == u"--recognition-fail") {
            // Recognition failures accumulate in the behaviour object; apply() reports whether it
            // understood the spec.
            if (!options.recognition.apply(value))
                return fail(QStringLiteral("--recognition-fail needs silent, no-finished, drop-after=BYTES, "
                                           "busy-first or error-after=MESSAGES:CODE"));
        } else {
            // Reached by --name=value with an unknown name, which passed the split above only
            // because of its '='.
            return fail(QStringLiteral("unknown argument: %1").arg(argument));
        }
    }
    return CommandLineOutcome{options, {}, false};
}

} // namespace quorvel::devserver
