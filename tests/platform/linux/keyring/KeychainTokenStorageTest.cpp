// Runs against a real secret service: scripts/with-keyring starts a private session bus with an
// unlocked GNOME keyring in a throw-away home folder.

#include "platform/linux/KeychainTokenStorage.h"
#include "platform/KeychainError.h"
#include "support/Capture.h"
#include "support/EventLoop.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Service names for the release and development identifiers; keychainServiceFor keeps the ".dev"
// one apart, so the two items are stored separately.
const QString releaseService = KeychainTokenStorage::keychainServiceFor(QStringLiteral("app.quorvel.mac"));
const QString developmentService = KeychainTokenStorage::keychainServiceFor(QStringLiteral("app.quorvel.mac.dev"));

// Runs the task to its end on the event loop and records a test failure if it threw. A void task
// returns nothing, and a task that produced no value returns a default T.
template <typename T> T resultOf(QCoro::Task<T> task)
{
    const auto captured = capture(std::move(task));
    EXPECT_TRUE(runUntil([&] { return captured->done; }));
    EXPECT_FALSE(captured->error) << captured->errorText();
    if constexpr (!std::is_void_v<T>)
        return captured->value ? *captured->value : T{};
}

// Stores raw bytes under the item the storage reads, as another program could.
void storeRaw(const QString &service, const QByteArray &data)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    // No fallback to a plain file, so the item either lands in the secret service or the write
    // fails.
    job->setInsecureFallback(false);
    // The same key the storage uses, so read() finds these bytes.
    job->setKey(KeychainTokenStorage::account);
    job->setBinaryData(data);
    bool finished = false;
    // The lambda refers to a local flag, which is why the function waits for finished before it
    // returns.
    QObject::connect(job, &QKeychain::Job::finished, job, [&] { finished = true; });
    job->start();
    ASSERT_TRUE(runUntil([&] { return finished; }));
    ASSERT_EQ(job->error(), QKeychain::NoError) << job->errorString().toStdString();
}

// Whether any file under the folder holds these bytes.
bool anyFileContains(const QString &folder, const QByteArray &bytes)
{
    // Hidden files are walked too, in every subfolder.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // A file that cannot be opened is passed over rather than counted.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            return true;
    }
    return false;
}

class KeychainTokenStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Never touch a real user's keyring.
        if (qEnvironmentVariableIsEmpty("QUORVEL_IN_KEYRING_SESSION"))
            GTEST_SKIP() << "needs the private keyring session of scripts/with-keyring";
        // Writing an empty string erases the item, so each test starts with neither service
        // holding a token.
        resultOf(release.write(QString()));
        resultOf(development.write(QString()));
    }

    KeychainTokenStorage release{releaseService};
    KeychainTokenStorage development{developmentService};
};

} // namespace

TEST_F(KeychainTokenStorageTest, ReadWriteOverwriteErase)
{
    // A missing item reads as std::nullopt, not as an empty string.
    EXPECT_EQ(resultOf(release.read()), std::nullopt);
    resultOf(release.write(QString())); // erasing nothing succeeds

    resultOf(release.write(QStringLiteral("first-token")));
    EXPECT_EQ(resultOf(release.read()), QStringLiteral("first-token"));

    resultOf(release.write(QStringLiteral("второй-токен")));
    EXPECT_EQ(resultOf(release.read()), QStringLiteral("второй-токен"));

    resultOf(release.write(QString()));
    EXPECT_EQ(resultOf(release.read()), std::nullopt);
}

TEST_F(KeychainTokenStorageTest, TheDevelopmentServiceIsKeptApart)
{
    resultOf(release.write(QStringLiteral("release-token")));
    resultOf(development.write(QStringLiteral("development-token")));
    EXPECT_EQ(resultOf(release.read()), QStringLiteral("release-token"));
    EXPECT_EQ(resultOf(development.read()), QStringLiteral("development-token"));

    resultOf(release.write(QString()));
    EXPECT_EQ(resultOf(release.read()), std::nullopt);
    EXPECT_EQ(resultOf(development.read()), QStringLiteral("development-token"));
}

TEST_F(KeychainTokenStorageTest, AnEmptyOrUndecodableItemReadsAsNoToken)
{
    // An item with no bytes, and one whose bytes do not decode as text.
    const QByteArray unusable[] = {QByteArray(), QByteArray("\xff\xfe\x80", 3)};
    for (const QByteArray &data : unusable) {
        storeRaw(releaseService, data);
        EXPECT_EQ(resultOf(release.read()), std::nullopt) << data.toHex().toStdString();
    }
}

TEST_F(KeychainTokenStorageTest, TheTokenIsWrittenToNoFileInTheClear)
{
    // A distinctive string, so finding it in any file under the config location can only mean the
    // token was written there.
    const QString token = QStringLiteral("plain-text-canary-7f3a9c");
    resultOf(release.write(token));
    EXPECT_EQ(resultOf(release.read()), token);
    EXPECT_FALSE(
        anyFileContains(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), token.toUtf8()));
}
