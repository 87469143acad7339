/*
 * Turns the raw argument list into one action and the text to print, using only `-h/--help` and
 * `-v/--version`. The checks run in a fixed order and the first that matches wins: a parse error,
 * then help, then version, then stray positional arguments. So `--help --version` prints help.
 */
#include "CommandLine.h"

#include "BuildConfig.h"
#include "core/api/QuorvelAPI.h"

#include <QCommandLineParser>

namespace quorvel {

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quorvel: voice dictation from the tray. Hold the dictation key (Alt+R by default), speak, "
                       "and the text is pasted into the application in front.\n\n"
                       "Environment:\n  %1  the backend's base URL, for development (default %2)")
            .arg(QString::fromUtf8(QuorvelAPI::apiBaseURLVariable), QString::fromUtf8(build::apiBaseURL)));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    parser.addOption(help);
    parser.addOption(version);

    CommandLine line;
    // An unknown option such as `--foo` makes the parse fail, and Qt's message gets a hint to try
    // help.
    if (!parser.parse(arguments)) {
        line.action = Action::error;
        line.text = parser.errorText() + QStringLiteral("\nTry 'quorvel --help'.");
    } else if (parser.isSet(help)) {
        line.action = Action::help;
        // Without an application object Qt names the program "<executable_name>".
        line.text = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("quorvel"));
    } else if (parser.isSet(version)) {
        line.action = Action::version;
        line.text = QStringLiteral("quorvel %1").arg(QString::fromUtf8(build::shortVersion));
    } else if (!parser.positionalArguments().isEmpty()) {
        // Qt's parser treats the first argument as the program, so `quorvel a b` reports "a b"
        // here.
        line.action = Action::error;
        line.text = QStringLiteral("quorvel takes no arguments: %1\nTry 'quorvel --help'.")
                        .arg(parser.positionalArguments().join(u' '));
    }
    // With no option and no argument the action stays `run` and the text is empty.
    return line;
}

} // namespace quorvel
