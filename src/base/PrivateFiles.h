#pragma once

#include <QFileDevice>
#include <QString>

namespace quorvel {

// Files that hold the user's words and settings are for the user alone: files 0600, and the folders
// the application creates for them 0700, whatever the umask says.
inline constexpr QFileDevice::Permissions privateFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates the folder and every missing parent, each new one 0700. Folders that exist are left as they
// are. False when the folder does not exist afterwards.
bool makePrivateFolder(const QString &path);

// Makes an open file 0600 through its handle; for the temporary file of a QSaveFile, whose rename then
// carries the permissions over to the final name.
bool restrictToOwner(const QFileDevice &file);

} // namespace quorvel
