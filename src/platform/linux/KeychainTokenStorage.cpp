#include "platform/linux/KeychainTokenStorage.h"

#include "BuildConfig.h"
#include "base/async/Channel.h"
#include "platform/KeychainError.h"

#include <QStringDecoder>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <functional>
#include <memory>
#include <type_traits>

namespace quorvel {

namespace {

const QString releaseService = QStringLiteral("app.quorvel.mac");

// What a job of the library ended with, carried back to the thread that asked.
struct JobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;
};

KeychainError errorOf(const JobOutcome &outcome)
{
    qint32 status = KeychainError::otherError;
    switch (outcome.error) {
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
    return KeychainError(status, outcome.errorString);
}

// Every job of the library runs on one thread of its own ("Quorvel.keychain"), made on first use and
// kept for the life of the process: the library's job queue belongs to the thread that first used it,
// and loading the secret service's libraries and its first round trips then never hold up the main
// thread (the start-up reads the token while it builds everything else). The thread's loop sleeps
// while no job runs. An object that lives there receives the jobs.
QObject &keychainThreadObject()
{
    static QObject *const object = [] {
        auto *thread = new QThread();
        thread->setObjectName(QStringLiteral("Quorvel.keychain"));
        auto *receiver = new QObject();
        receiver->moveToThread(thread);
        thread->start();
        return receiver;
    }();
    return *object;
}

// Runs one job on the keychain thread and gives its outcome on the calling thread (whose event loop
// resumes the caller). A job that reports to us only: it never deletes itself under us, and never
// falls back to a plain-text file.
template <typename Job> QCoro::Task<JobOutcome> runJob(QString service, std::function<void(Job &)> configure)
{
    auto [sender, receiver] = Channel<JobOutcome>::create();
    QMetaObject::invokeMethod(
        &keychainThreadObject(),
        [service, configure = std::move(configure), sender = std::move(sender)]() mutable {
            auto *job = new Job(service);
            job->setAutoDelete(false);
            job->setInsecureFallback(false);
            job->setKey(KeychainTokenStorage::account);
            if (configure)
                configure(*job);
            QObject::connect(job, &QKeychain::Job::finished, job, [job, sender]() mutable {
                JobOutcome outcome{job->error(), job->errorString(), {}};
                if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>)
                    outcome.data = job->binaryData();
                sender.push(std::move(outcome));
                sender.finish();
                job->deleteLater();
            });
            job->start();
        },
        Qt::QueuedConnection);
    auto receiving = receiver.next();
    std::optional<JobOutcome> outcome = co_await receiving;
    if (!outcome)
        throw KeychainError(KeychainError::otherError, QStringLiteral("the keychain thread gave no answer"));
    JobOutcome result = std::move(*outcome);
    co_return result;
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
    QCoro::Task<JobOutcome> running = runJob<QKeychain::ReadPasswordJob>(m_service, {});
    const JobOutcome outcome = co_await running;
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        throw errorOf(outcome);

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString token = decoder.decode(outcome.data);
    if (decoder.hasError() || token.isEmpty())
        co_return std::nullopt;
    co_return token;
}

QCoro::Task<void> KeychainTokenStorage::write(QString token)
{
    if (token.isEmpty()) {
        QCoro::Task<JobOutcome> running = runJob<QKeychain::DeletePasswordJob>(m_service, {});
        const JobOutcome outcome = co_await running;
        if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
            throw errorOf(outcome);
        co_return;
    }
    QCoro::Task<JobOutcome> running = runJob<QKeychain::WritePasswordJob>(
        m_service, [token](QKeychain::WritePasswordJob &job) { job.setTextData(token); });
    const JobOutcome outcome = co_await running;
    if (outcome.error != QKeychain::NoError)
        throw errorOf(outcome);
}

} // namespace quorvel
