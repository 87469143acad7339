#pragma once

#include "base/DefaultsStore.h"
#include "base/async/SharedResult.h"
#include "core/api/QuorvelAPI.h"
#include "platform/TokenStorage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// The account of the application: the bearer token (kept in the token storage), the e-mail the server
// last reported (kept in the defaults under "accountEmail"), and whether the backend demanded a newer
// application. Main thread only; each observed field has its own change signal.
//
// Two rules keep a slow answer or a slow storage from undoing a newer decision:
// - an answer acts on the session only while the token it was made with is still the current token
//   (isCurrentToken): a stale refresh or notice never signs out, or renames, a newer session;
// - storage operations run strictly in call order, so an erase never deletes the token of a later
//   login.
class AccountStore : public QObject {
    Q_OBJECT
public:
    // `storage` is wrapped so that its operations run in call order.
    AccountStore(QuorvelAPI api, DefaultsStore &defaults, std::shared_ptr<TokenStorage> storage,
                 QObject *parent = nullptr);
    // Over the token storage the platform backend installed (the secret service of this build).
    AccountStore(QuorvelAPI api, DefaultsStore &defaults, QObject *parent = nullptr);
    ~AccountStore() override;

    std::optional<QString> email() const { return m_email; }
    bool isLoaded() const { return m_isLoaded; }
    // Once true, true for the life of the process.
    bool updateRequired() const { return m_updateRequired; }
    // None: signed out (or not loaded yet).
    std::optional<QString> token() const { return m_token; }

    // Called once, when updateRequired first becomes true.
    std::function<void()> onUpdateRequired;

    // Reads the stored token, marks the store loaded and then refreshes the account status. Once: a
    // second call while loading or after it does nothing.
    void load();
    // Begins reading the stored token now, so the read runs while the caller does other work; load()
    // then takes what it read instead of reading again. Nothing else changes until load(): the token,
    // the loaded flag and the status refresh stay its own. Once, and only before load().
    void beginReadingToken();

    // The token. A caller that comes before the stored token was read starts the loading if needed and
    // waits for all of it, the first status refresh included, so it sees a revoked session already
    // signed out.
    QCoro::Task<std::optional<QString>> currentToken();

    // Asks the backend for the account status: a new e-mail is taken, a revoked session is signed out,
    // "update_required" marks the update; everything else leaves the store as it is. Never throws.
    QCoro::Task<void> refresh();

    // Logs in and stores the new token. Throws the backend's ServerError, or the storage's KeychainError
    // when the token cannot be stored (the store then keeps its previous state).
    QCoro::Task<void> login(QString email, QString password);

    // Ends the session on the backend (its answer is not used) and signs out locally. Never throws.
    QCoro::Task<void> logout();

    // Forgets the token and erases the stored one, without waiting for the erase. The e-mail stays, so
    // the login form can offer it again.
    void signOutLocally();

    // Whether `token` is the token of the current session: a session being replaced by a login whose
    // token is still being stored no longer counts. Answers about a token act only while this holds.
    bool isCurrentToken(const QString &token) const;
    // Signs out locally when `token` is the current token; a stale notice about an older session does
    // nothing. True when it signed out. While a login's token is being stored, the revocation of the
    // session it replaces is kept, and acted on should that login fail to store its token.
    bool signOutIfCurrent(const QString &token);

    void markUpdateRequired();

    // The user's support link from the backend; the fixed support-chat link without a token, on any
    // failure, or when the link is not an http or https address. Never throws.
    QCoro::Task<QUrl> supportURL();

signals:
    void emailChanged();
    void isLoadedChanged();
    void updateRequiredChanged();
    void tokenChanged();

private:
    static QCoro::Task<void> runLoad(QPointer<AccountStore> self, QCoro::Task<std::optional<QString>> reading,
                                     quint64 decided);
    // Fire and forget: each swallows every failure.
    static QCoro::Task<void> eraseStoredToken(QCoro::Task<void> erase);
    static QCoro::Task<void> endServerSession(QuorvelAPI api, QString token);

    void setEmail(const std::optional<QString> &email);
    void setLoaded();
    void setToken(const std::optional<QString> &token);
    // A login or sign-out decides the token.
    void decideToken(const std::optional<QString> &token);
    // The login `decision` failed to store its token: the previous session stays, unless it was found
    // revoked meanwhile.
    void keepPreviousSession(quint64 decision);
    // Marks a new decision about the session; answers begun before it are stale.
    quint64 beginDecision() { return ++m_decision; }

    QuorvelAPI m_api;
    DefaultsStore &m_defaults;
    std::shared_ptr<TokenStorage> m_storage;

    std::optional<QString> m_email;
    bool m_isLoaded = false;
    bool m_updateRequired = false;
    std::optional<QString> m_token;

    bool m_loading = false;
    // The read begun ahead of load(), and the token decisions made before it began.
    std::optional<QCoro::Task<std::optional<QString>>> m_earlyRead;
    quint64 m_decisionsBeforeEarlyRead = 0;
    SharedResult<> m_loadEnded;
    // Counts the decisions about the session (a login being installed, a sign-out).
    quint64 m_decision = 0;
    // Counts the times a login or a sign-out set the token; the load keeps what it read unless one did.
    quint64 m_tokenDecisions = 0;
    // The decision of the login whose token is being stored, if any.
    std::optional<quint64> m_installing;
    // A current token found revoked while a login's token was being stored.
    std::optional<QString> m_revokedWhileInstalling;
};

} // namespace quorvel
