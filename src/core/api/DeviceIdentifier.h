#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvel {

// The device identifier sent at login, made once per process: an application-specific identifier
// derived from the machine id (never the machine id itself), or "unknown" when the system has none.
QString deviceID();

// The files deviceID reads, in order: the first one that holds a valid machine id is used.
QStringList machineIdFiles();

// The identifier derived from the first readable, valid machine id among these files, or "unknown".
QString deviceIDFromFiles(const QStringList &paths);

// The identifier of one machine id (32 hexadecimal digits, surrounding white space allowed): a keyed
// hash (HMAC-SHA256 under the application's fixed key) of the id's 16 bytes, cut to 16 bytes, marked
// as a version-4 UUID and written as 8-4-4-4-12 upper-case hexadecimal digits. "unknown" for anything
// that is not a machine id (empty, "uninitialized", wrong length, not hexadecimal, all zeros).
QString deriveDeviceID(const QByteArray &machineIdFileContents);

} // namespace quorvel
