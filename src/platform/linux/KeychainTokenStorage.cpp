#include "platform/linux/KeychainTokenStorage.h"

#include "BuildConfig.h"
#include "platform/KeychainError.h"

#include <QStringDecoder>

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace quorvel {

namespace {

const QString releaseService = QStringLiteral("app.quorvel.mac");

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

template <typename Job> using JobPointer = std::unique_ptr<Job, DeleteLater>;

// A job that reports to us only: it never deletes itself under the awaiting coroutine, and never
// falls back to a plain-text file.
template <typename Job> JobPointer<Job> makeJob(const QString &service)
{
    JobPointer<Job> job(new Job(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(KeychainTokenStorage::account);
    return job;
}

KeychainError errorOf(const QKeychain::Job &job)
{
    qint32 status = KeychainError::otherError;
    switch (job.error()) {
    case QKeychain::CouldNotDeleteEntry:
        status = KeychainError::couldNotDelete;
        break;
    case QKeychain::AccessDeniedByUser:
        status = KeychainError::accessDeniedByUser;
        break;
    case QKeychain::AccessDenied:
        status = KeychainError::accessDenied;
        break;
    case QKeychain::NoBackendAvailable:
        status = KeychainError::noBackendAvailable;
        break;
    case QKeychain::NotImplemented:
        status = KeychainError::notImplemented;
        break;
    default:
        break;
    }
    return KeychainError(status, job.errorString());
}

// Runs a job to its end. The job starts on a later turn of the event loop, so its finished signal
// cannot come before the wait is in place.
QCoro::Task<void> finish(QKeychain::Job *job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
}

} // namespace

KeychainTokenStorage::KeychainTokenStorage() : KeychainTokenStorage(keychainService()) {}

KeychainTokenStorage::KeychainTokenStorage(QString service) : m_service(std::move(service)) {}

QString KeychainTokenStorage::keychainService()
{
    return keychainServiceFor(QString::fromUtf8(build::bundleIdentifier));
}

QString KeychainTokenStorage::keychainServiceFor(const QString &bundleIdentifier)
{
    return bundleIdentifier.endsWith(QStringLiteral(".dev")) ? bundleIdentifier : releaseService;
}

QCoro::Task<std::optional<QString>> KeychainTokenStorage::read()
{
    const JobPointer<QKeychain::ReadPasswordJob> job = makeJob<QKeychain::ReadPasswordJob>(m_service);
    QCoro::Task<void> finishing = finish(job.get());
    co_await finishing;
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw errorOf(*job);

    const QByteArray data = job->binaryData();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString token = decoder.decode(data);
    if (decoder.hasError() || token.isEmpty())
        co_return std::nullopt;
    co_return token;
}

QCoro::Task<void> KeychainTokenStorage::write(QString token)
{
    if (token.isEmpty()) {
        const JobPointer<QKeychain::DeletePasswordJob> job = makeJob<QKeychain::DeletePasswordJob>(m_service);
        QCoro::Task<void> finishing = finish(job.get());
        co_await finishing;
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            throw errorOf(*job);
        co_return;
    }
    const JobPointer<QKeychain::WritePasswordJob> job = makeJob<QKeychain::WritePasswordJob>(m_service);
    job->setTextData(token);
    QCoro::Task<void> finishing = finish(job.get());
    co_await finishing;
    if (job->error() != QKeychain::NoError)
        throw errorOf(*job);
}

} // namespace quorvel
