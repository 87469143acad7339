#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// What the command line asks for. Read before the application object exists, so `--help` and
// `--version` work without a display.
struct CommandLine {
    enum class Action { run, help, version, error };
    Action action = Action::run;
    // The text to print for help, version or an error.
    QString text;

    static CommandLine parse(const QStringList &arguments);
};

} // namespace quorvel
