#include "CommandLine.h"

#include "BuildConfig.h"
#include "app/root/ApplicationRoot.h"
#include "app/root/SingleInstance.h"
#include "base/FileDefaultsStore.h"
#include "platform/linux/QuitSignals.h"
#include "ui/kit/DarkTheme.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

using namespace quorvel;

namespace {

// Qt's own texts (standard dialogs and buttons) in Russian, from Qt's translations.
void installQtTranslations(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        qWarning("Qt's Russian translations are missing (package qt6-translations-l10n)");
}

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
    const CommandLine line = CommandLine::parse(arguments);
    if (line.action != CommandLine::Action::run) {
        std::FILE *stream = line.action == CommandLine::Action::error ? stderr : stdout;
        std::fprintf(stream, "%s\n", qPrintable(line.text));
        return line.action == CommandLine::Action::error ? 2 : 0;
    }

    // The global keys, the paste and the badge are X11's: under Wayland the application is an X client.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QString::fromUtf8(build::shortVersion));
    QApplication::setDesktopFileName(QString::fromUtf8(build::bundleIdentifier));
    // A tray application: closing or hiding the panel never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    // Before anything is read: a second launch only asks the first to show its panel.
    SingleInstance instance(SingleInstance::standardFolder(), QString::fromUtf8(build::bundleIdentifier));
    if (!instance.claim()) {
        instance.askFirstToShow([](bool delivered) {
            if (!delivered)
                qWarning("Quorvel already runs, but did not answer the request to show its panel");
            QCoreApplication::exit(0);
        });
        return app.exec();
    }

    installQtTranslations(app);
    // The interface speaks Russian whatever the system's locale: times and dates read as Russian too.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ui::applyDarkTheme();
    QuitSignals quitSignals;

    std::unique_ptr<AppDelegate> delegate = launchApplication();
    QObject::connect(&instance, &SingleInstance::reopenRequested, delegate.get(), &AppDelegate::reopen);
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, delegate.get(), [&delegate](int signalNumber) {
        qInfo("Quit: signal %d", signalNumber);
        delegate->requestQuit();
    });
    const int code = app.exec();
    // Every quit ends here. What the application leaves behind (its objects may still write a setting
    // as they go) reaches the settings file before the program ends.
    delegate.reset();
    if (!FileDefaultsStore::standard().waitForWrites())
        qWarning("Quit: the settings file is still being written");
    return code;
}
