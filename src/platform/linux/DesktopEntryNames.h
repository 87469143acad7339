#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The names programs give themselves in their desktop entries (the applications/ folders of the XDG
// data folders), found by the class of a window: the entry whose StartupWMClass is that class, else
// the entry whose file name is (both compared without regard to case); its Russian name where it has
// one, else its Name. The entries are read once, on the first question or on load(); every later
// question is a look-up in memory. Main thread.
class DesktopEntryNames {
public:
    // `folders`: the applications folders, the most important first; none: the standard ones
    // (QStandardPaths::ApplicationsLocation, read when the entries are first needed).
    explicit DesktopEntryNames(std::optional<QStringList> folders = std::nullopt);

    // The program's own name for windows of that class; none when no entry matches.
    std::optional<QString> nameForWindowClass(const QString &windowClass);
    // Reads the entries now, unless read already.
    void load();

private:
    void readFolder(const QString &folder);

    std::optional<QStringList> m_folders;
    bool m_loaded = false;
    // Desktop-file ids already seen: an entry in a more important folder hides those of the same id.
    QHash<QString, bool> m_seenIDs;
    // Lower-case StartupWMClass or file name -> name.
    QHash<QString, QString> m_byWindowClass;
    QHash<QString, QString> m_byFileName;
};

} // namespace quorvel
