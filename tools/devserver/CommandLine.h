#pragma once

#include "DevServer.h"
#include "StreamingRecognitionHandler.h"

#include <QStringList>

#include <variant>

namespace quorvel::devserver {

struct CommandLineOutcome;

// The options of the quorvel-devserver executable.
struct CommandLine {
    quint16 port = 0;
    DevServerOptions server;
    // "pocketsphinx" (offline English speech recognition) or "scripted" (fixed words paced by audio).
    QString recognizer = QStringLiteral("pocketsphinx");
    RecognitionBehaviour recognition;

    // The options from the arguments (program name first).
    static CommandLineOutcome parse(const QStringList &arguments);
    static QString helpText();
};

// Parsed options, or the text to print instead: an error for bad arguments, or the help text when help
// was asked for.
struct CommandLineOutcome {
    std::optional<CommandLine> options;
    QString message;
    bool helpRequested = false;
};

} // namespace quorvel::devserver
