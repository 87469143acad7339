/*
 * Checks deriveDeviceID and deviceIDFromFiles. A machine id maps to a fixed UUID-shaped string,
 * and letter case does not change it. Malformed input gives "unknown", and a list of files yields
 * the id from the first file holding a valid machine id.
 */
#include "core/api/DeviceIdentifier.h"

#include "support/TemporaryFolder.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

const QByteArray machineId = "4c3f0a2b9e8d47a1b6c5d4e3f2a1b0c9\n";

// A failed open stops the calling test through ASSERT_TRUE, which is allowed here because the
// helper returns void.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

TEST(DeviceIdentifierTest, IsAStableKeyedHashOfTheMachineId)
{
    // Known answers, computed apart from this code: the identifier must never change between releases,
    // or every user would count as a new device.
    EXPECT_EQ(deriveDeviceID(machineId), QStringLiteral("6A989A39-17C6-47FE-AF61-4D6C89C302C3"));
    EXPECT_EQ(deriveDeviceID("0123456789abcdef0123456789abcdef"),
              QStringLiteral("35D4329D-D83F-4B1E-9A1B-B44EB389BE2F"));
    // Upper-casing the input gives the same identifier, so letter case is ignored.
    EXPECT_EQ(deriveDeviceID(machineId.toUpper()), deriveDeviceID(machineId));
}

TEST(DeviceIdentifierTest, LooksLikeAnUpperCaseUuidAndHidesTheMachineId)
{
    const QString id = deriveDeviceID(machineId);
    // The pattern requires the version digit 4 and a variant digit of 8, 9, A or B, all in upper
    // case.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    EXPECT_TRUE(uuid.match(id).hasMatch()) << id.toStdString();
    const QString digits = QString(id).remove(u'-');
    const QString raw = QString::fromLatin1(machineId.trimmed());
    // The identifier's digits must not contain the first 12 digits of the machine id in either
    // case.
    EXPECT_FALSE(digits.contains(raw.left(12), Qt::CaseInsensitive));
}

TEST(DeviceIdentifierTest, AnythingButAMachineIdIsUnknown)
{
    // Rows with the wrong length, a non-hex character or text that is not an id all yield
    // "unknown".
    const QByteArray table[] = {
        "",
        "uninitialized\n",
        "4c3f0a2b9e8d47a1b6c5d4e3f2a1b0c",   // 31 digits
        "4c3f0a2b9e8d47a1b6c5d4e3f2a1b0c9a", // 33 digits
        "4c3f0a2b9e8d47a1b6c5d4e3f2a1b0cz",
        "00000000000000000000000000000000",
    };
    for (const QByteArray &contents : table)
        EXPECT_EQ(deriveDeviceID(contents), QStringLiteral("unknown")) << contents.toStdString();
}

TEST(DeviceIdentifierTest, ReadsTheFirstFileWithAMachineId)
{
    test::TemporaryFolder folder;
    const QString missing = folder.file(QStringLiteral("missing"));
    const QString empty = folder.file(QStringLiteral("empty"));
    const QString valid = folder.file(QStringLiteral("machine-id"));
    writeFile(empty, "");
    writeFile(valid, machineId);

    // Missing and empty files are skipped, and with no valid file or no files at all the result is
    // "unknown".
    EXPECT_EQ(deviceIDFromFiles({missing, empty, valid}), deriveDeviceID(machineId));
    EXPECT_EQ(deviceIDFromFiles({missing, empty}), QStringLiteral("unknown"));
    EXPECT_EQ(deviceIDFromFiles({}), QStringLiteral("unknown"));
}

} // namespace
} // namespace quorvel
