/*
 * Runs the chosen scenes one after another on one Stage, prints each failure and a count of scenes
 * and pictures, and ends the application with code 0 or 1. main parses the options, sets the
 * locale and dark theme, starts runScenes detached and enters the event loop; runScenes ends that
 * loop through QCoreApplication::exit when it is done.
 */
#include "Scene.h"
#include "Stage.h"

#include "base/async/TaskHandle.h"
#include "ui/kit/DarkTheme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace quorvel::screenshots {
namespace {

// `only` picks scenes by name; `atScale2` adds the "@2x" suffix and keeps only scenes marked for
// scale 2.
struct Options {
    QDir output;
    QRegularExpression only;
    bool atScale2 = false;
};

QCoro::Task<void> runScenes(Options options)
{
    Stage stage(options.output, options.atScale2 ? QStringLiteral("@2x") : QString());
    int ran = 0;
    for (const Scene &scene : allScenes()) {
        // The pattern is not anchored, so "split" runs both split scenes; with --scale2, a scene
        // that matches but is not marked for scale 2 is skipped.
        if (!options.only.match(scene.name).hasMatch() || (options.atScale2 && !scene.atScale2))
            continue;
        std::printf("scene %s\n", qPrintable(scene.name));
        // Flushed at once so the scene's name is out before anything the scene itself prints or
        // fails with.
        std::fflush(stdout);
        stage.setScene(scene.name);
        co_await stage.parkPointer();
        co_await scene.run(stage);
        // Clearing and settling after every scene keeps one scene's windows and input out of the
        // next scene's pictures.
        stage.clear();
        co_await stage.settle();
        ++ran;
    }
    for (const QString &failure : stage.failures())
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(failure));
    std::printf("%d scenes, %d pictures in %s\n", ran, int(stage.saved().size()),
                qPrintable(options.output.absolutePath()));
    // Any failure makes the exit code 1; this returns app.exec() in main with that code.
    QCoreApplication::exit(stage.failures().isEmpty() ? 0 : 1);
}

} // namespace
} // namespace quorvel::screenshots

// Puts every scene of the interface on the current X display, drives it with real input and saves
// pictures of the screen. scripts/screenshots runs it on a private X server.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pictures of the interface, taken from the X server's screen."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("dir"), QStringLiteral("Where the PNG files go."));
    // The default "." matches any name with at least one character, so every scene runs.
    parser.addOption({QStringLiteral("only"), QStringLiteral("Run the scenes whose name matches."),
                      QStringLiteral("pattern"), QStringLiteral(".")});
    parser.addOption({QStringLiteral("scale2"),
                      QStringLiteral("Run the scenes marked for scale 2 (with QT_SCALE_FACTOR=2), names with @2x.")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("List the scenes and stop.")});
    parser.process(app);
    if (parser.isSet(QStringLiteral("list"))) {
        for (const auto &scene : quorvel::screenshots::allScenes())
            std::printf("%s%s\n", qPrintable(scene.name), scene.atScale2 ? " (also @2x)" : "");
        return 0;
    }
    // Exactly one folder is needed; otherwise the help is shown and the program exits with code 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    QDir output(parser.positionalArguments().first());
    // The folder is made with its parents if missing; failing to make it ends the run with code 2
    // before any scene.
    if (!output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "screenshots: cannot make %s\n", qPrintable(output.path()));
        return 2;
    }
    // The default locale is set before any scene builds widgets, so every scene formats with it.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    quorvel::ui::applyDarkTheme();
    quorvel::screenshots::Options options{output, QRegularExpression(parser.value(QStringLiteral("only"))),
                                          parser.isSet(QStringLiteral("scale2"))};
    // The scenes start from the event loop that app.exec() runs; `options` is copied into the
    // lambda, so it outlives this function's locals.
    quorvel::spawnDetached([options] { return quorvel::screenshots::runScenes(options); });
    return app.exec();
}
