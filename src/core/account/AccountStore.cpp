#include "core/account/AccountStore.h"

#include "base/BackendContract.h"
#include "core/account/SerialTokenStorage.h"
#include "core/api/DeviceIdentifier.h"
#include "core/api/ServerError.h"
#include "core/api/SiteLinks.h"
#include "core/settings/DefaultsKey.h"
#include "platform/PlatformServices.h"

#include <QScopeGuard>
#include <QtDebug>

#include <utility>

namespace quorvel {

namespace {

bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

} // namespace

AccountStore::AccountStore(QuorvelAPI api, DefaultsStore &defaults, std::shared_ptr<TokenStorage> storage,
                           QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_defaults(defaults),
      m_storage(std::make_shared<SerialTokenStorage>(std::move(storage)))
{
    m_email = m_defaults.text(rawValue(DefaultsKey::accountEmail));
}

AccountStore::AccountStore(QuorvelAPI api, DefaultsStore &defaults, QObject *parent)
    : AccountStore(std::move(api), defaults, platformServices().tokenStorage(), parent)
{
}

AccountStore::~AccountStore()
{
    // Whoever waits for the loading wakes up and finds the store gone.
    m_loadEnded.set();
}

void AccountStore::load()
{
    if (m_loading || m_isLoaded)
        return;
    m_loading = true;
    // Started here, not on a later turn: the read takes its place in the storage order now, ahead of
    // any write or erase that comes after this call (an early read took it earlier still).
    const bool early = m_earlyRead.has_value();
    QCoro::Task<std::optional<QString>> reading = early ? std::move(*m_earlyRead) : m_storage->read();
    m_earlyRead.reset();
    runLoad(QPointer<AccountStore>(this), std::move(reading), early ? m_decisionsBeforeEarlyRead : m_tokenDecisions);
}

void AccountStore::beginReadingToken()
{
    if (m_earlyRead || m_loading || m_isLoaded)
        return;
    m_decisionsBeforeEarlyRead = m_tokenDecisions;
    m_earlyRead.emplace(m_storage->read());
}

QCoro::Task<void> AccountStore::runLoad(QPointer<AccountStore> self, QCoro::Task<std::optional<QString>> reading,
                                        quint64 decided)
{
    SharedResult<> ended = self->m_loadEnded;
    const auto endLoading = qScopeGuard([ended]() mutable { ended.set(); });
    try {
        std::optional<QString> token;
        try {
            std::optional<QString> stored = co_await reading;
            token = std::move(stored);
        } catch (...) {
            // A storage that cannot be read counts as one without a token.
        }
        if (!self)
            co_return;
        // A login or sign-out that set the token during the read has decided the session already. A
        // login still storing its token has not: what was read stays should that store fail.
        if (self->m_tokenDecisions == decided)
            self->setToken(token);
        self->m_loading = false;
        self->setLoaded();
        QCoro::Task<void> refreshing = self->refresh();
        co_await refreshing;
    } catch (...) {
        qWarning("Loading the account failed: %s", describeError(std::current_exception()));
    }
}

QCoro::Task<std::optional<QString>> AccountStore::currentToken()
{
    if (!m_isLoaded) {
        load();
        const SharedResult<> ended = m_loadEnded;
        const QPointer<AccountStore> self(this);
        QCoro::Task<void> waiting = ended.wait();
        co_await waiting;
        if (!self)
            co_return std::nullopt;
    }
    // A copy: QCoro moves from a non-const lvalue given to co_return, which would empty the field.
    const std::optional<QString> token = m_token;
    co_return token;
}

QCoro::Task<void> AccountStore::refresh()
{
    if (!m_token)
        co_return;
    const QString token = *m_token;
    const QuorvelAPI api = m_api;
    const QPointer<AccountStore> self(this);
    try {
        QCoro::Task<QuorvelAPI::Status> asking =
            api.request<QuorvelAPI::Status>(backend::statusPath, std::nullopt, token);
        const QuorvelAPI::Status status = co_await asking;
        // The answer speaks of the session it was asked with; a newer one keeps its own e-mail.
        if (self && self->isCurrentToken(token)) {
            self->setEmail(status.email);
            self->m_defaults.setValue(rawValue(DefaultsKey::accountEmail), status.email);
        }
    } catch (const ServerError &error) {
        if (self) {
            if (error.isSessionRevoked())
                self->signOutIfCurrent(token);
            else if (error.isCode(u"update_required"))
                self->markUpdateRequired();
        }
    } catch (...) {
        // Cancellation and anything else leave the store as it is.
    }
}

QCoro::Task<void> AccountStore::login(QString email, QString password)
{
    const QuorvelAPI api = m_api;
    const QPointer<AccountStore> self(this);
    std::optional<QuorvelAPI::Login> answer;
    try {
        QCoro::Task<QuorvelAPI::Login> loggingIn = api.login(email, password, deviceID());
        QuorvelAPI::Login login = co_await loggingIn;
        answer = std::move(login);
    } catch (const ServerError &error) {
        if (self && error.isCode(u"update_required"))
            self->markUpdateRequired();
        throw;
    }
    if (!self) {
        endServerSession(api, answer->token);
        co_return;
    }

    // From here the session being replaced is no longer current: an answer about it that comes while
    // the new token is stored must not sign out, or rename, the account.
    const quint64 decision = self->beginDecision();
    self->m_installing = decision;
    const std::shared_ptr<TokenStorage> storage = self->m_storage;
    std::exception_ptr storageFailure;
    try {
        QCoro::Task<void> storing = storage->write(answer->token);
        co_await storing;
    } catch (...) {
        storageFailure = std::current_exception();
    }
    if (storageFailure) {
        // The server opened a session this device cannot keep; end it rather than leave it live.
        endServerSession(api, answer->token);
        if (self)
            self->keepPreviousSession(decision);
        std::rethrow_exception(storageFailure);
    }
    if (!self)
        co_return;
    if (self->m_installing == decision)
        self->m_installing.reset();
    if (self->m_decision != decision) {
        // A sign-out or another login came while the token was being stored. Its own storage
        // operation runs after this write, so the storage ends as that decision left it.
        endServerSession(api, answer->token);
        co_return;
    }
    self->decideToken(answer->token);
    self->setEmail(answer->email);
    self->m_defaults.setValue(rawValue(DefaultsKey::accountEmail), answer->email);
}

QCoro::Task<void> AccountStore::logout()
{
    if (!m_token) {
        signOutLocally();
        co_return;
    }
    const QString token = *m_token;
    const QuorvelAPI api = m_api;
    const QPointer<AccountStore> self(this);
    try {
        QCoro::Task<QuorvelAPI::StringMap> endingSession =
            api.request<QuorvelAPI::StringMap>(backend::logoutPath, QuorvelAPI::Body{}, token);
        co_await endingSession;
    } catch (...) {
        // The session ends here either way.
    }
    // Unless a newer session has taken over in the meantime.
    if (self)
        self->signOutIfCurrent(token);
}

void AccountStore::signOutLocally()
{
    beginDecision();
    m_installing.reset();
    decideToken(std::nullopt);
    // Registered in the storage order now; nobody waits for it.
    eraseStoredToken(m_storage->write(QString()));
}

bool AccountStore::isCurrentToken(const QString &token) const
{
    return m_token && *m_token == token && !m_installing;
}

bool AccountStore::signOutIfCurrent(const QString &token)
{
    if (m_installing && m_token == token) {
        // The login being stored replaces this session; should it fail, this one must not stay.
        m_revokedWhileInstalling = token;
        return false;
    }
    if (!isCurrentToken(token))
        return false;
    signOutLocally();
    return true;
}

void AccountStore::markUpdateRequired()
{
    if (m_updateRequired)
        return;
    m_updateRequired = true;
    emit updateRequiredChanged();
    if (onUpdateRequired)
        onUpdateRequired();
}

QCoro::Task<QUrl> AccountStore::supportURL()
{
    const QuorvelAPI api = m_api;
    QCoro::Task<std::optional<QString>> loading = currentToken();
    const std::optional<QString> token = co_await loading;
    if (!token)
        co_return supportChatURL();
    try {
        QCoro::Task<QUrl> asking = api.supportLink(*token);
        const QUrl url = co_await asking;
        // The link is opened as it comes: only a web page, never a file, a script or another handler.
        if (isWebLink(url))
            co_return url;
        co_return supportChatURL();
    } catch (...) {
        co_return supportChatURL();
    }
}

QCoro::Task<void> AccountStore::eraseStoredToken(QCoro::Task<void> erase)
{
    try {
        co_await erase;
    } catch (...) {
        // The token is gone from memory; a stale item is overwritten by the next login.
    }
}

QCoro::Task<void> AccountStore::endServerSession(QuorvelAPI api, QString token)
{
    try {
        QCoro::Task<QuorvelAPI::StringMap> endingSession =
            api.request<QuorvelAPI::StringMap>(backend::logoutPath, QuorvelAPI::Body{}, token);
        co_await endingSession;
    } catch (...) {
        // Best effort.
    }
}

void AccountStore::keepPreviousSession(quint64 decision)
{
    if (m_installing != decision)
        return; // a newer login or a sign-out decides
    m_installing.reset();
    const std::optional<QString> revoked = std::exchange(m_revokedWhileInstalling, std::nullopt);
    if (revoked && m_token == revoked)
        signOutLocally();
}

void AccountStore::decideToken(const std::optional<QString> &token)
{
    ++m_tokenDecisions;
    m_revokedWhileInstalling.reset();
    setToken(token);
}

void AccountStore::setEmail(const std::optional<QString> &email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit emailChanged();
}

void AccountStore::setLoaded()
{
    if (m_isLoaded)
        return;
    m_isLoaded = true;
    emit isLoadedChanged();
}

void AccountStore::setToken(const std::optional<QString> &token)
{
    if (m_token == token)
        return;
    m_token = token;
    emit tokenChanged();
}

} // namespace quorvel
