/*
 * Runs the development backend. It parses the command line, picks the scripted or PocketSphinx
 * recognizer factory, and installs a streaming recognition handler with the requested behaviour.
 * It then listens, prints the base URL and the accounts, and logs each served request. It also
 * logs the first answer time of each recognition record.
 */
#include "CommandLine.h"
#include "ConsoleText.h"
#include "DevServer.h"
#include "PocketSphinxRecognizer.h"
#include "StreamingRecognitionHandler.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace quorvel::devserver;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const CommandLineOutcome parsed = CommandLine::parse(QCoreApplication::arguments());
    if (!parsed.options) {
        (parsed.helpRequested ? out : err) << parsed.message << Qt::endl;
        // Requested help goes to stdout with status 0; a parse error goes to stderr with status 2.
        return parsed.helpRequested ? 0 : 2;
    }

    DevServer server(parsed.options->server);
    RecognizerFactory recognizers = [] { return std::unique_ptr<Recognizer>(new ScriptedRecognizer()); };
    if (parsed.options->recognizer == u"pocketsphinx") {
        // Creating one recognizer here checks that the model loads before the server starts
        // listening.
        if (!PocketSphinxRecognizer::create()) {
            err << "quorvel-devserver: cannot load the PocketSphinx English model (packages pocketsphinx-en-us, "
                   "libpocketsphinx-dev)"
                << Qt::endl;
            return 1;
        }
        recognizers = [] { return std::unique_ptr<Recognizer>(PocketSphinxRecognizer::create()); };
    }
    // accept calls the factory once per socket, so every socket gets its own recognizer.
    auto *recognition = new StreamingRecognitionHandler(recognizers);
    recognition->setBehaviour(parsed.options->recognition);
    server.setRecognitionHandler(recognition);
    if (!server.listen(parsed.options->port)) {
        err << "quorvel-devserver: cannot listen on 127.0.0.1:" << parsed.options->port << ": " << server.errorString()
            << Qt::endl;
        return 1;
    }

    // The base URL comes first and alone on its line, so scripts can read it.
    out << server.baseURL().toString() << Qt::endl;
    out << "Recognition: " << parsed.options->recognizer << Qt::endl;
    out << "Quorvel development backend: a development aid, not a real server (loopback only, data in memory)."
        << Qt::endl;
    for (const DevAccount &account : server.accounts().accounts()) {
        // Only the default account's password is printed, so a developer can sign in with it.
        if (account == DevServer::defaultAccount())
            out << "Development account: " << account.email << " / " << account.password << Qt::endl;
        else
            out << "Account: " << account.email << Qt::endl;
    }

    // Method, path and status only: bodies and tokens are never printed, nor control characters a
    // client put in the path.
    QObject::connect(&server, &DevServer::served, &server,
                     [&out](const QString &method, const QString &path, int status) {
                         // A status of 0 stands for a request that got no answer.
                         out << printable(method) << ' ' << printable(path) << " -> "
                             << (status == 0 ? QStringLiteral("(no answer)") : QString::number(status)) << Qt::endl;
                     });
    // The answer time to each end of audio, for benchmarks that measure the program around it.
    QObject::connect(recognition, &StreamingRecognitionHandler::recordChanged, recognition,
                     [&out, recognition, answered = qsizetype(-1)](qsizetype index) mutable {
                         // answered holds the highest record index already reported. Each record's
                         // time is therefore printed once, even though recordChanged fires again
                         // on later messages. A record answered after a later-indexed one is not
                         // printed.
                         const RecognitionRecord &record = recognition->records().at(index);
                         if (!record.answerMilliseconds || index <= answered)
                             return;
                         answered = index;
                         out << "Recognition: end of audio answered in "
                             << QString::number(*record.answerMilliseconds, 'f', 3) << " ms" << Qt::endl;
                     });
    return app.exec();
}
