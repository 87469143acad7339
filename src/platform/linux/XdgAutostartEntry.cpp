#include "platform/linux/XdgAutostartEntry.h"

#include "BuildConfig.h"
#include "base/Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace quorvel {

namespace {

const QString mainGroup = QStringLiteral("[Desktop Entry]");

// One argument of an Exec line: always quoted, with the characters that are special inside quotes
// escaped, and "%" doubled so that no part of a path reads as a field code.
QString quotedExecArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return quoted + u'"';
}

// A value of type string: the general escapes apply on top of (and are undone before) the Exec quoting,
// which is why a backslash in a path ends up as four.
QString escapedStringValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

XdgAutostartEntry::XdgAutostartEntry(QString configFolder, QString bundleIdentifier, QString executablePath)
    : m_configFolder(std::move(configFolder)), m_bundleIdentifier(std::move(bundleIdentifier)),
      m_executablePath(std::move(executablePath))
{
}

XdgAutostartEntry XdgAutostartEntry::standard()
{
    return XdgAutostartEntry(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                             QString::fromUtf8(build::bundleIdentifier), QCoreApplication::applicationFilePath());
}

QString XdgAutostartEntry::entryPath() const
{
    return QDir(m_configFolder)
        .filePath(QStringLiteral("autostart/") + m_bundleIdentifier + QStringLiteral(".desktop"));
}

QString XdgAutostartEntry::entryText() const
{
    const QStringList lines = {
        mainGroup,
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Quorvel"),
        QStringLiteral("Exec=") + escapedStringValue(quotedExecArgument(m_executablePath)),
        QStringLiteral("Terminal=false"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    return lines.join(u'\n') + u'\n';
}

std::optional<LaunchAtLoginError> XdgAutostartEntry::setEnabled(bool enabled)
{
    const QString path = entryPath();
    if (!enabled) {
        QFile entry(path);
        if (!entry.exists() || entry.remove())
            return std::nullopt;
        return LaunchAtLoginError(localized(u"Не удалось выключить запуск при входе: %@", entry.errorString()));
    }

    const auto failure = [](const QString &reason) {
        return LaunchAtLoginError(localized(u"Не удалось включить запуск при входе: %@", reason));
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return failure(localized(u"нельзя создать папку %@", folder));
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly))
        return failure(entry.errorString());
    const QByteArray bytes = entryText().toUtf8();
    if (entry.write(bytes) != bytes.size()) {
        const QString reason = entry.errorString();
        entry.cancelWriting();
        return failure(reason);
    }
    if (!entry.commit())
        return failure(entry.errorString());
    return std::nullopt;
}

bool XdgAutostartEntry::isEnabled() const
{
    QFile entry(entryPath());
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    // Before the first group only comments and blank lines may stand; a file whose first group is not
    // the main one (or that starts with anything else, a byte-order mark included) is no desktop entry
    // and starts nothing.
    const QByteArray text = entry.readAll();
    if (text.startsWith("\xEF\xBB\xBF"))
        return false;
    bool seenGroup = false;
    bool inMainGroup = false;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!seenGroup && line != mainGroup)
                return false;
            inMainGroup = !seenGroup; // the main group is the first one
            seenGroup = true;
            continue;
        }
        if (!seenGroup)
            return false;
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if ((key == u"Hidden" && value == u"true") || (key == u"X-GNOME-Autostart-enabled" && value == u"false"))
            return false;
    }
    return seenGroup;
}

} // namespace quorvel
