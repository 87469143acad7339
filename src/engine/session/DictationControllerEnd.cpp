// The end of a dictation: the session's outcome turned into a record, a copy or a paste, a rewrite,
// a badge flash, a sound, or an error with its message.
#include "engine/session/DictationController.h"

#include "base/Localization.h"
#include "base/WeakCallback.h"
#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"

namespace quorvel {

void DictationController::sessionEnded(const Outcome &outcome, const DictationSession &session)
{
    // Read from the session passed in, before the controller's own session is cleared below.
    const std::optional<double> duration = session.duration();
    const std::optional<qint32> stoppedInApp = session.stoppedInApp();
    // The session has released its hot keys, the mode keys included.
    m_sessionTask.detach();
    // The session, its mode keys and its start time are cleared before any outcome is handled, so
    // every branch runs with no dictation session held.
    setSession(nullptr);
    setModeKeyIDs({});
    setStartedAt(std::nullopt);

    // completed inserts at the app where recording stopped; finishedEarly only records and copies;
    // failure keeps the dictated words before showing its message.
    switch (outcome.kind) {
    case Outcome::Kind::completed:
        complete(duration, stoppedInApp, true);
        break;
    case Outcome::Kind::finishedEarly:
        complete(duration, std::nullopt, false);
        break;
    case Outcome::Kind::cancelled:
        endCancelled(duration);
        break;
    case Outcome::Kind::signedOut:
        m_badge->hide();
        // A signed-out error is shown in the panel, so the kind returns to panel and, when
        // installed, the settings open for signing in.
        setKind(Kind::panel);
        setPhase(Phase::error({localized(u"Войдите в аккаунт Quorvel в настройках."), Failure::Cause::signedOut()}));
        notifyStateChange();
        callShowPanel();
        if (openSettings)
            openSettings();
        break;
    case Outcome::Kind::noMicrophoneAccess:
        m_badge->hide();
        setPhase(Phase::error({localized(u"Нет доступа к микрофону: Параметры системы → Конфиденциальность → Микрофон"),
                               Failure::Cause::noMicrophoneAccess()}));
        notifyStateChange();
        callShowPanel();
        break;
    case Outcome::Kind::failure:
        fail(outcome.message, outcome.serverCode, duration);
        break;
    }
    m_deps.accessChanged();
}

void DictationController::endCancelled(std::optional<double> duration)
{
    // A cancelled dictation keeps its words, flagged, without becoming the current record.
    const QString text = capturedText();
    // Whitespace-only text is not saved; the third argument flags the record, unlike the records
    // made by record().
    if (!text.isEmpty())
        m_history.add(text, duration, true);
    setEditText(QString());
    setLiveText(QString());
    m_badge->hide();
    setPhase(Phase::idle());
    notifyStateChange();
    m_deps.playSound(QStringLiteral("Bottle"));
}

void DictationController::complete(std::optional<double> duration, std::optional<qint32> target, bool insert)
{
    const QString text = capturedText();
    // Nothing recognised: a quick dictation flashes the error badge and goes idle, while a panel
    // dictation shows an error message instead.
    if (text.isEmpty()) {
        if (m_kind == Kind::quick) {
            m_badge->flash(BadgeState::Kind::error);
            setPhase(Phase::idle());
        } else {
            setPhase(Phase::error({localized(u"Ничего не распознано"), Failure::Cause::dictation()}));
        }
        notifyStateChange();
        return;
    }

    // Read now, so that a mode key pressed while recording counts.
    const ModeChoice mode = m_settings.modeForApp(m_contextBundleID);
    const bool asIs = mode == ModeChoice::builtIn(ProcessingMode::asIs);
    // A quick dictation that ends normally is recorded without a copy and then inserted at the
    // target, directly when the mode is as-is or after a rewrite; *m_currentID was just set by
    // record().
    if (m_kind == Kind::quick && insert) {
        record(text, duration, false);
        // Idle first: a rewrite is not started while a dictation is busy.
        setPhase(Phase::idle());
        notifyStateChange();
        if (asIs)
            deliver(text, *m_currentID, Delivery::insert(target), false);
        else
            process(mode, Delivery::insert(target));
        return;
    }

    // Every other case copies the text and keeps the returned change count, so the rewrite's
    // copyIfUnchanged delivery can see whether anything was copied since.
    const qint64 copied = record(text, duration, true);
    setPhase(Phase::idle());
    notifyStateChange();
    if (m_kind == Kind::quick)
        m_badge->flash(BadgeState::Kind::done);
    else
        m_deps.playSound(QStringLiteral("Pop"));
    if (!asIs)
        process(mode, Delivery::copyIfUnchanged(copied));
}

qint64 DictationController::record(const QString &text, std::optional<double> duration, bool copyIt)
{
    const Transcript added = m_history.add(text, duration, false);
    setCurrentID(added.id);
    setEditText(text);
    setLiveText(QString());
    if (copyIt)
        return copy(text, CopyTarget::record(added.id));
    // Without a copy, the pasteboard's present change count is returned, so a later delivery can
    // compare against it.
    return m_deps.pasteboard->changeCount();
}

void DictationController::fail(const QString &message, const std::optional<QString> &serverCode,
                               std::optional<double> duration)
{
    // Nothing dictated is lost: it is saved and copied before the message is shown.
    const QString text = capturedText();
    // Whitespace-only text is neither saved nor copied, and the message then omits the saved-text
    // note.
    if (!text.isEmpty())
        record(text, duration, true);
    if (m_kind == Kind::quick)
        m_badge->flash(BadgeState::Kind::error);
    const Failure::Cause cause = failureCause(serverCode);

    QString note;
    const QString restartKey = m_settings.recordHotKey().displayString();
    // Dictation failures always carry the restart hint; blocked causes only mention the saved
    // text, and add nothing when nothing was dictated.
    if (cause == Failure::Cause::dictation())
        note = text.isEmpty() ? localized(u"%@ — начать заново.", restartKey)
                              : localized(u"Распознанный текст сохранён и скопирован. %@ — начать заново.", restartKey);
    else if (!text.isEmpty())
        note = localized(u"Распознанный текст сохранён и скопирован.");
    const QString shown = note.isEmpty() ? message : message + u' ' + note;

    setPhase(Phase::error({shown, cause}));
    notifyStateChange();
    callShowPanel();
    m_deps.playSound(QStringLiteral("Basso"));
}

DictationFailure::Cause DictationController::failureCause(const std::optional<QString> &serverCode)
{
    // No code, or a code without a known remedy, counts as an ordinary dictation failure; a remedy
    // asking for an update also notifies the dependencies first.
    if (!serverCode)
        return Failure::Cause::dictation();
    const std::optional<Remedy> remedy = Remedy::forCode(*serverCode);
    if (!remedy)
        return Failure::Cause::dictation();
    if (remedy->value() == Remedy::update)
        m_deps.updateRequired();
    return Failure::Cause::blocked(*remedy);
}

void DictationController::insertFinished(InsertOutcome outcome, bool failed)
{
    emit insertionFinished(outcome, failed);
    // The signal is emitted for every outcome first; the copied cases differ only in their badge,
    // while a missing permission also raises the accessibility flag and opens the panel.
    switch (outcome) {
    case InsertOutcome::copiedSecureField:
    case InsertOutcome::copiedAppChanged:
    case InsertOutcome::copiedModifiersHeld:
    case InsertOutcome::copiedAfterFailure:
        m_badge->flash(BadgeState::Kind::copied);
        return;
    case InsertOutcome::copiedNoPermission:
        m_badge->flash(BadgeState::Kind::error);
        setNeedsAccessibility(true);
        callShowPanel();
        return;
    case InsertOutcome::inserted:
        // When failed is set, the pasted text is the unprocessed one, so even a successful paste
        // flashes the error badge.
        m_badge->flash(failed ? BadgeState::Kind::error : BadgeState::Kind::done);
        m_deps.playSound(QStringLiteral("Pop"));
        return;
    }
}

} // namespace quorvel
