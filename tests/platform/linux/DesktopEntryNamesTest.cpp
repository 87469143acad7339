/*
 * Checks that DesktopEntryNames finds a program's display name for a window class from .desktop
 * files under the XDG data folders. The fixture writes entries into a temporary home folder and
 * two system folders, points XDG_DATA_HOME and XDG_DATA_DIRS at them, and restores both variables
 * when destroyed. Each parameter case then asks for one class. The cases show the Russian name
 * preferred where one exists, a match on StartupWMClass or the file name regardless of case, the
 * home folder winning over the system ones, a Hidden entry hiding same-named later ones, and a
 * subfolder joined into the id with a dash.
 */
#include "platform/linux/DesktopEntryNames.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace quorvel;

namespace {

// Data folders as a desktop has them: the user's own (XDG_DATA_HOME) and two system ones
// (XDG_DATA_DIRS), each with its applications/ folder.
class DesktopEntryNamesFixture {
public:
    DesktopEntryNamesFixture()
    {
        // editor.desktop and gone.desktop are written into more than one folder to test which
        // folder wins.
        write(QStringLiteral("home"), QStringLiteral("editor.desktop"),
              "[Desktop Entry]\nType=Application\nName=My Editor\n");
        write(QStringLiteral("usr"), QStringLiteral("org.gnome.Terminal.desktop"),
              "[Desktop Entry]\nType=Application\nName=Terminal\nName[de]=Terminal\nName[ru]=Терминал\n"
              "StartupWMClass=Gnome-terminal\n");
        // This entry adds a comment line, an Exec key and a second group, so the reader must cope
        // with more than a bare entry.
        write(QStringLiteral("usr"), QStringLiteral("firefox.desktop"),
              "# The browser\n[Desktop Entry]\nType=Application\nName=Firefox Web Browser\n"
              "Name[ru]=Веб-браузер Firefox\nExec=firefox %u\n\n[Desktop Action new-window]\nName=New Window\n"
              "Name[ru]=Новое окно\n");
        write(QStringLiteral("usr"), QStringLiteral("xterm.desktop"),
              "[Desktop Entry]\nType=Application\nName=XTerm\n");
        write(QStringLiteral("usr"), QStringLiteral("editor.desktop"),
              "[Desktop Entry]\nType=Application\nName=System Editor\n");
        write(QStringLiteral("usr"), QStringLiteral("gone.desktop"),
              "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
        write(QStringLiteral("local"), QStringLiteral("gone.desktop"),
              "[Desktop Entry]\nType=Application\nName=Shadowed\n");
        // The \s in Name is the desktop-entry escape for a space, expected back as "Okular
        // Viewer".
        write(QStringLiteral("local"), QStringLiteral("kde4/okular.desktop"),
              "[Desktop Entry]\nType=Application\nName=Okular\\sViewer\n");
        qputenv("XDG_DATA_HOME", folder.file(QStringLiteral("home")).toLocal8Bit());
        // usr comes before local, so usr's hidden gone.desktop is met first and hides local's
        // visible one.
        qputenv("XDG_DATA_DIRS",
                (folder.file(QStringLiteral("usr")) + u':' + folder.file(QStringLiteral("local"))).toLocal8Bit());
    }
    ~DesktopEntryNamesFixture()
    {
        restore("XDG_DATA_HOME", m_oldHome);
        restore("XDG_DATA_DIRS", m_oldDirs);
    }

private:
    void write(const QString &dataFolder, const QString &name, const QByteArray &text)
    {
        // mkpath also creates a subfolder such as kde4 under applications/ before the file is
        // opened.
        const QString path = folder.file(dataFolder + QStringLiteral("/applications/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failed write is not reported here; the missing entry would show up as a failed case.
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    static std::optional<QByteArray> saved(const char *name)
    {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    static void restore(const char *name, const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    // These initializers run before the constructor body, so the old values are saved before
    // qputenv replaces them.
    std::optional<QByteArray> m_oldHome = saved("XDG_DATA_HOME");
    std::optional<QByteArray> m_oldDirs = saved("XDG_DATA_DIRS");
    test::TemporaryFolder folder;
};

struct NameCase {
    const char *name;
    const char *windowClass;
    std::optional<QString> shown;
};

// Lets gtest print a case by its name.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class DesktopEntryNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DesktopEntryNamesTest, NamesTheProgramOfAWindowClass)
{
    // The fixture is made first, so the environment and files are in place before names is built
    // and asked.
    const DesktopEntryNamesFixture desktop;
    DesktopEntryNames names;
    EXPECT_EQ(names.nameForWindowClass(QString::fromUtf8(GetParam().windowClass)), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopEntryNamesTest,
    ::testing::Values(NameCase{"startup_wm_class_with_its_russian_name", "Gnome-terminal", QStringLiteral("Терминал")},
                      NameCase{"startup_wm_class_in_another_case", "gnome-terminal", QStringLiteral("Терминал")},
                      NameCase{"file_name_in_another_case_russian_name_preferred", "Firefox",
                               QStringLiteral("Веб-браузер Firefox")},
                      NameCase{"file_name_without_a_russian_name", "XTerm", QStringLiteral("XTerm")},
                      NameCase{"user_entry_before_the_systems", "editor", QStringLiteral("My Editor")},
                      NameCase{"hidden_entry_hides_the_later_ones", "gone", std::nullopt},
                      NameCase{"entry_in_a_subfolder_with_an_escape", "kde4-okular", QStringLiteral("Okular Viewer")},
                      NameCase{"no_entry", "E2eTarget", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
