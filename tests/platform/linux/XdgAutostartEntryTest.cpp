/*
 * Exercises XdgAutostartEntry against a throw-away config folder. setEnabled(true) writes a
 * desktop entry under config/autostart, setEnabled(false) removes it, and isEnabled reports the
 * state read back from disk. The fixture builds a new entry object for each call, so every check
 * sees the file and not state held in memory. Other cases cover how the executable path is quoted
 * in the Exec line, which file contents count as switched on, and that write and remove failures
 * come back as messages.
 */
#include "platform/linux/XdgAutostartEntry.h"
#include "support/TemporaryFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

class XdgAutostartEntryTest : public ::testing::Test {
protected:
    // Each call builds a fresh entry on the same folder and application identifier; the default
    // executable path has no characters that need escaping.
    XdgAutostartEntry entry(const QString &executable = QStringLiteral("/usr/bin/quorvel")) const
    {
        return XdgAutostartEntry(folder.file(QStringLiteral("config")), QStringLiteral("app.quorvel.mac"), executable);
    }

    // Puts hand-written bytes where the entry lives, truncating any earlier file, so isEnabled can
    // be checked on contents the class did not write.
    void writeEntry(const QByteArray &text) const
    {
        // The autostart folder may not exist yet, and the file cannot be opened without it.
        QDir().mkpath(folder.file(QStringLiteral("config/autostart")));
        QFile file(entry().entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    test::TemporaryFolder folder;
};

// Returns the value after the first "Exec=" line, or an empty string when there is none.
QString execLine(const QString &entryText)
{
    for (const QString &line : entryText.split(u'\n')) {
        if (line.startsWith(u"Exec="))
            return line.mid(5);
    }
    return {};
}

} // namespace

TEST_F(XdgAutostartEntryTest, SwitchesOnAndOffAndReadsTheStateBack)
{
    EXPECT_EQ(entry().entryPath(), folder.file(QStringLiteral("config/autostart/app.quorvel.mac.desktop")));
    EXPECT_FALSE(entry().isEnabled());

    EXPECT_EQ(entry().setEnabled(true), std::nullopt);
    EXPECT_TRUE(entry().isEnabled());
    QFile written(entry().entryPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.startsWith(u"[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains(u"\nType=Application\n"));
    // Even a path without spaces is wrapped in double quotes.
    EXPECT_EQ(execLine(text), QStringLiteral(R"("/usr/bin/quorvel")"));

    EXPECT_EQ(entry().setEnabled(true), std::nullopt) << "switching on twice is fine";
    EXPECT_EQ(entry().setEnabled(false), std::nullopt);
    EXPECT_FALSE(entry().isEnabled());
    EXPECT_FALSE(QFile::exists(entry().entryPath()));
    EXPECT_EQ(entry().setEnabled(false), std::nullopt) << "switching off what is off is fine";
}

TEST_F(XdgAutostartEntryTest, QuotesTheExecutablePathForTheExecLine)
{
    struct Case {
        QString path;
        QString exec;
    };
    // Inside the quotes, a double quote, dollar sign, backquote or backslash gets a backslash, and
    // that backslash is then doubled. So a quote becomes two backslashes and the quote, a lone
    // backslash becomes four, and % becomes %%. Spaces and Cyrillic letters stay as they are.
    const Case cases[] = {
        {"/opt/Quorvel App/quorvel", R"("/opt/Quorvel App/quorvel")"},
        {R"(/home/u/"q"/quorvel)", R"("/home/u/\\"q\\"/quorvel")"},
        {"/home/u/$HOME/`x`/quorvel", R"("/home/u/\\$HOME/\\`x\\`/quorvel")"},
        {R"(/home/u/back\slash/quorvel)", R"("/home/u/back\\\\slash/quorvel")"},
        {"/home/u/100%/quorvel", R"("/home/u/100%%/quorvel")"},
        {"/home/u/Загрузки/quorvel", R"("/home/u/Загрузки/quorvel")"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(execLine(entry(c.path).entryText()), c.exec) << c.path.toStdString();
}

TEST_F(XdgAutostartEntryTest, AnEntrySwitchedOffInsideTheFileCountsAsOff)
{
    struct Case {
        QByteArray text;
        bool enabled;
    };
    // Only keys of the [Desktop Entry] group count. Hidden=true, even with spaces round the equals
    // sign, or X-GNOME-Autostart-enabled=false switches the entry off. The same key in another
    // group, or in a comment line, does not.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=quorvel\n", true},
        {"[Desktop Entry]\nExec=quorvel\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=quorvel\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=quorvel\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=quorvel\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=quorvel\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nExec=quorvel\n[Desktop Action quit]\nHidden=true\n", true},
        {"# Hidden=true\n[Desktop Entry]\nExec=quorvel\n", true},
    };
    for (const Case &c : cases) {
        writeEntry(c.text);
        EXPECT_EQ(entry().isEnabled(), c.enabled) << c.text.toStdString();
    }
}

TEST_F(XdgAutostartEntryTest, OnlyADesktopEntryCountsAsOn)
{
    struct Case {
        const char *name;
        QByteArray text;
        bool enabled;
    };
    // Once comments and blank lines are skipped, the file must open with the [Desktop Entry]
    // group. An empty or binary file reads as off, and so does a key or another group before that
    // header, or a leading byte-order mark.
    const Case cases[] = {
        {"comments and blank lines before the group", "\n# written by hand\n\n[Desktop Entry]\nExec=quorvel\n", true},
        {"empty file", "", false},
        {"no group at all", "Type=Application\nExec=quorvel\n", false},
        {"another group first", "[Desktop Action quit]\n[Desktop Entry]\nExec=quorvel\n", false},
        {"a key before the group", "Exec=quorvel\n[Desktop Entry]\nExec=quorvel\n", false},
        {"byte-order mark", "\xEF\xBB\xBF[Desktop Entry]\nExec=quorvel\n", false},
        {"byte-order mark hiding Hidden=true", "\xEF\xBB\xBF[Desktop Entry]\nExec=quorvel\nHidden=true\n", false},
        {"binary bytes", QByteArray("\x00\x01\x02\xff", 4), false},
    };
    for (const Case &c : cases) {
        writeEntry(c.text);
        EXPECT_EQ(entry().isEnabled(), c.enabled) << c.name;
    }
}

TEST_F(XdgAutostartEntryTest, AFailureReachesTheCallerWithAMessage)
{
    // A file where the autostart folder should be: the entry cannot be written.
    QDir().mkpath(folder.file(QStringLiteral("config")));
    QFile blocker(folder.file(QStringLiteral("config/autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const std::optional<LaunchAtLoginError> on = entry().setEnabled(true);
    ASSERT_TRUE(on);
    EXPECT_TRUE(on->message().startsWith(u"Не удалось включить запуск при входе: ")) << on->message().toStdString();
    EXPECT_FALSE(entry().isEnabled());

    // A folder in place of the entry cannot be removed as a file.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    // A folder inside entryPath turns the entry path itself into a directory, which cannot be
    // removed as a file.
    ASSERT_TRUE(QDir().mkpath(entry().entryPath() + QStringLiteral("/inside")));
    const std::optional<LaunchAtLoginError> off = entry().setEnabled(false);
    ASSERT_TRUE(off);
    EXPECT_TRUE(off->message().startsWith(u"Не удалось выключить запуск при входе: ")) << off->message().toStdString();
}
