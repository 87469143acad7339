/*
 * Builds the live DictationDependencies record. Most callbacks are the given parts moved in as
 * they are, while the token, the rewrite call, the hot keys and the account notices are lambdas
 * over the account store and the hot key center. The store is held through a QPointer, and each
 * lambda that uses it checks that it is still there. A TokenMemory shared by deviceToken and
 * signedOut remembers the token the last dictation got, so a sign-out names only that session.
 */
#include "engine/session/LiveDependencies.h"

#include "base/Localization.h"
#include "base/async/SharedResult.h"
#include "base/async/TaskHandle.h"
#include "core/account/AccountStore.h"
#include "core/api/ServerError.h"
#include "core/hotkeys/HotKeyCenter.h"

#include <QPointer>

namespace quorvel {

namespace {

// The token the last dictation was given: the session a revoked answer of the recognition is about.
struct TokenMemory {
    // Empty until a deviceToken wait returns; after that it holds the last answer, which may be
    // none.
    std::optional<QString> token;
};

// Hands the store's answer to `out`, or none when the store is gone; the result is set even if
// nobody waits for it any more.
QCoro::Task<void> fetchToken(QPointer<AccountStore> account, SharedResult<std::optional<QString>> out)
{
    std::optional<QString> token;
    if (account) {
        QCoro::Task<std::optional<QString>> asking = account->currentToken();
        std::optional<QString> answer = co_await asking;
        token = std::move(answer);
    }
    out.set(std::move(token));
}

// The account store's wait cannot be cancelled, so a cancelled dictation leaves it behind.
QCoro::Task<std::optional<QString>> deviceToken(QPointer<AccountStore> account, std::shared_ptr<TokenMemory> memory,
                                                std::stop_token stop)
{
    SharedResult<std::optional<QString>> result;
    // Not awaited here: the fetch runs on by itself, and only the wait below takes `stop`.
    fetchToken(account, result);
    QCoro::Task<std::optional<QString>> waiting = result.wait(stop);
    std::optional<QString> token = co_await waiting;
    // Stored only after the wait returns, so signedOut later names the session of this dictation.
    memory->token = token;
    co_return token;
}

// Asks the store for its current token rather than the remembered one, then sends the text with
// it; no token, including a store that is gone, ends in an unauthorized ServerError.
QCoro::Task<QString> process(QPointer<AccountStore> account, QuorvelAPI api, QString text, ProcessingRequest request,
                             std::stop_token stop)
{
    std::optional<QString> token;
    if (account) {
        QCoro::Task<std::optional<QString>> asking = account->currentToken();
        std::optional<QString> answer = co_await asking;
        token = std::move(answer);
    }
    // A stop requested during the token wait ends the call before any request is sent.
    throwIfCancelled(stop);
    if (!token)
        throw ServerError::code(QStringLiteral("unauthorized"));
    try {
        QCoro::Task<QString> sending = api.process(std::move(text), std::move(request), *token, stop);
        QString result = co_await sending;
        co_return result;
    } catch (const ServerError &error) {
        // Signs out only the token this request used, so a newer login is kept; the error is
        // rethrown either way.
        if (error.isSessionRevoked() && account)
            account->signOutIfCurrent(*token);
        throw;
    }
}

QCoro::Task<void> refreshAccount(QPointer<AccountStore> account)
{
    if (!account)
        co_return;
    QCoro::Task<void> refreshing = account->refresh();
    co_await refreshing;
}

} // namespace

DictationDependencies makeLiveDependencies(AccountStore &account, HotKeyCenter &center, LiveDependencyParts parts)
{
    // Every lambda below that uses the store checks this pointer first, so a store that is
    // destroyed turns those calls into no-ops.
    const QPointer<AccountStore> store(&account);
    // One memory per record, shared by the deviceToken and signedOut lambdas.
    const auto memory = std::make_shared<TokenMemory>();
    DictationDependencies deps;
    deps.deviceToken = [store, memory](std::stop_token stop) { return deviceToken(store, memory, std::move(stop)); };
    deps.microphoneAccess = std::move(parts.microphoneAccess);
    deps.openMicrophone = std::move(parts.openMicrophone);
    deps.recognize = std::move(parts.recognize);
    deps.registerHotKey = [&center](HotKey key, std::function<void()> press) {
        return center.registerHotKey(key, {}, std::move(press));
    };
    deps.unregisterHotKey = [&center](quint32 id) { center.unregisterHotKey(id); };
    deps.beginActivity = [activity = parts.activity]() -> DictationDependencies::ActivityToken {
        // Without an activity backend the token is null, and endActivity then has nothing to end.
        return activity ? activity->begin(localized(u"Идёт диктовка")) : nullptr;
    };
    deps.endActivity = [activity = parts.activity](DictationDependencies::ActivityToken token) {
        if (activity)
            activity->end(token);
    };
    deps.playSound = [sounds = parts.sounds](const QString &name) {
        if (sounds)
            sounds->play(name);
    };
    deps.pasteboard = std::move(parts.pasteboard);
    deps.frontmostApp = [frontmost = parts.frontmost]() -> std::optional<qint32> {
        // None when there is no frontmost backend, no current application, or it reports no
        // process ID.
        const std::optional<RunningApplication> app = frontmost ? frontmost->current() : std::nullopt;
        return app ? app->processID : std::nullopt;
    };
    deps.process = [store, api = parts.api](QString text, ProcessingRequest request, std::stop_token stop) {
        return process(store, api, std::move(text), std::move(request), std::move(stop));
    };
    deps.insert = std::move(parts.insert);
    deps.signedOut = [store, memory] {
        // Nothing happens before a dictation has fetched a token or once the store is gone.
        if (store && memory->token)
            store->signOutIfCurrent(*memory->token);
    };
    deps.updateRequired = [store] {
        if (store)
            store->markUpdateRequired();
    };
    // The refresh runs detached, so the notice returns at once; refreshAccount checks the store
    // again when it runs.
    deps.accessChanged = [store] { spawnDetached([store] { return refreshAccount(store); }); };
    return deps;
}

} // namespace quorvel
