/*
 * Maps a window class to the name a program gives itself in its desktop entries. load() runs once
 * and walks the folders in order, reading every .desktop file below each one. readEntry parses the
 * [Desktop Entry] group. readFolder files the shown name under the lower-cased StartupWMClass and
 * under the lower-cased desktop-file id, and the first folder to claim an id or a class keeps it.
 * nameForWindowClass lowers the class and looks it up in those two tables.
 */
#include "platform/linux/DesktopEntryNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

namespace quorvel {
namespace {

// Desktop entries are a few kilobytes; a larger file is not read past this.
constexpr qint64 largestEntry = 64 * 1024;

// A value with the escapes of the Desktop Entry format undone.
QString unescaped(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            result += u' ';
            break;
        case 'n':
            result += u'\n';
            break;
        case 't':
            result += u'\t';
            break;
        case 'r':
            result += u'\r';
            break;
        default:
            result += next;
            break;
        }
    }
    return result;
}

// The keys of the [Desktop Entry] group that name the program.
struct EntryNames {
    QString name;
    QString russianName;
    QString russianRussiaName;
    QString windowClass;
    bool hidden = false;

    // Name[ru_RU] comes before Name[ru], which comes before Name. An empty value counts as absent,
    // so "Name[ru]=" falls back to Name.
    QString shown() const
    {
        if (!russianRussiaName.isEmpty())
            return russianRussiaName;
        return russianName.isEmpty() ? name : russianName;
    }
};

std::optional<EntryNames> readEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A longer file is parsed as if it ended after largestEntry bytes, possibly in the middle of a
    // line.
    const QList<QByteArray> lines = file.read(largestEntry).split('\n');
    EntryNames entry;
    bool inMainGroup = false;
    bool sawMainGroup = false;
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Any group header after the main group ends the parse, so keys of later groups such
            // as actions never override Name.
            if (inMainGroup)
                break;
            inMainGroup = line == "[Desktop Entry]";
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf('=');
        // This skips lines without '=' (-1) and lines that start with '=' (0), which have no key.
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QString value = unescaped(QString::fromUtf8(line.mid(equals + 1).trimmed()));
        if (key == "Name")
            entry.name = value;
        else if (key == "Name[ru]")
            entry.russianName = value;
        else if (key == "Name[ru_RU]")
            entry.russianRussiaName = value;
        else if (key == "StartupWMClass")
            entry.windowClass = value;
        else if (key == "Hidden")
            entry.hidden = value == u"true";
    }
    // A file without a [Desktop Entry] header gives no entry. A header without keys still gives
    // one, which readFolder drops because its name is empty.
    if (!sawMainGroup)
        return std::nullopt;
    return entry;
}

} // namespace

DesktopEntryNames::DesktopEntryNames(std::optional<QStringList> folders) : m_folders(std::move(folders)) {}

void DesktopEntryNames::load()
{
    if (m_loaded)
        return;
    // The flag is set before reading, so later calls never read again, even when no folder gave an
    // entry.
    m_loaded = true;
    const QStringList folders =
        m_folders ? *m_folders : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString &folder : folders)
        readFolder(folder);
    m_seenIDs.clear();
}

void DesktopEntryNames::readFolder(const QString &folder)
{
    const QDir root(folder);
    QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                       QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (files.hasNext()) {
        const QString path = files.next();
        // The desktop-file id: the path below the folder, its slashes as dashes, without ".desktop".
        QString id = root.relativeFilePath(path);
        // sizeof counts the terminating null, so 9 - 1 = 8 characters are chopped. For example,
        // "kde/foo.desktop" below the folder becomes "kde/foo" and then "kde-foo".
        id.chop(int(sizeof(".desktop")) - 1);
        id.replace(u'/', u'-');
        const QString key = id.toLower();
        // The id is marked before its file is read, so a hidden, unreadable or nameless entry in
        // an earlier folder still hides entries with that id in later folders.
        if (m_seenIDs.contains(key))
            continue;
        m_seenIDs.insert(key, true);
        const std::optional<EntryNames> entry = readEntry(path);
        if (!entry || entry->hidden)
            continue;
        const QString name = entry->shown();
        if (name.isEmpty())
            continue;
        if (!entry->windowClass.isEmpty() && !m_byWindowClass.contains(entry->windowClass.toLower()))
            m_byWindowClass.insert(entry->windowClass.toLower(), name);
        if (!m_byFileName.contains(key))
            m_byFileName.insert(key, name);
    }
}

std::optional<QString> DesktopEntryNames::nameForWindowClass(const QString &windowClass)
{
    if (windowClass.isEmpty())
        return std::nullopt;
    load();
    const QString key = windowClass.toLower();
    // A StartupWMClass match comes before a file-name match.
    if (const auto found = m_byWindowClass.constFind(key); found != m_byWindowClass.cend())
        return *found;
    if (const auto found = m_byFileName.constFind(key); found != m_byFileName.cend())
        return *found;
    return std::nullopt;
}

} // namespace quorvel
