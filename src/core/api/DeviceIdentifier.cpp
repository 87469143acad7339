#include "core/api/DeviceIdentifier.h"

#include <QFile>
#include <QMessageAuthenticationCode>

namespace quorvel {

namespace {

// The machine id must not leave the machine (machine-id(5)); what we send is a keyed hash of it under
// this key, which is fixed for the application so the identifier stays the same across runs and
// releases. It is not a secret: it only separates our identifier from other programs' ones.
constexpr unsigned char applicationKey[16] = {0x71, 0xdd, 0x76, 0x61, 0x34, 0x37, 0x43, 0x39,
                                              0xb0, 0xf6, 0x6a, 0xe2, 0x77, 0x7e, 0xd7, 0x7f};

constexpr qint64 machineIdFileLimit = 4096;

QString unknownDevice()
{
    return QStringLiteral("unknown");
}

} // namespace

QString deriveDeviceID(const QByteArray &machineIdFileContents)
{
    const QByteArray hex = machineIdFileContents.trimmed();
    if (hex.size() != 32)
        return unknownDevice();
    for (char c : hex) {
        const bool isHex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!isHex)
            return unknownDevice();
    }
    const QByteArray machineId = QByteArray::fromHex(hex);
    if (machineId.count('\0') == machineId.size())
        return unknownDevice();

    const QByteArray key(reinterpret_cast<const char *>(applicationKey), sizeof applicationKey);
    QByteArray id = QMessageAuthenticationCode::hash(machineId, key, QCryptographicHash::Sha256).left(16);
    // Marked as a random (version 4, RFC 4122 variant) UUID, the form of the identifier it replaces.
    id[6] = char((id[6] & 0x0f) | 0x40);
    id[8] = char((id[8] & 0x3f) | 0x80);

    const QString digits = QString::fromLatin1(id.toHex()).toUpper();
    return digits.mid(0, 8) + u'-' + digits.mid(8, 4) + u'-' + digits.mid(12, 4) + u'-' + digits.mid(16, 4) + u'-' +
           digits.mid(20, 12);
}

QStringList machineIdFiles()
{
    return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
}

QString deviceIDFromFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString id = deriveDeviceID(file.read(machineIdFileLimit));
        if (id != unknownDevice())
            return id;
    }
    return unknownDevice();
}

QString deviceID()
{
    static const QString id = deviceIDFromFiles(machineIdFiles());
    return id;
}

} // namespace quorvel
