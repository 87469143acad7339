// The life of a dictation: its start, the session's events, the mode keys, the context application
// and the hot-key conflicts.
#include "engine/session/DictationController.h"

#include "base/Localization.h"
#include "base/WeakCallback.h"
#include "core/settings/AppSettings.h"
#include "core/settings/TextLimits.h"

namespace quorvel {

// Starts a dictation of the given kind; the call does nothing while m_session is set.
void DictationController::start(Kind kind)
{
    if (m_session)
        return;
    // An unsaved edit is saved as a version, without copying, before the edit text is reset below,
    // so it is not lost.
    if (hasUnsavedEdit())
        saveEdit(false);
    // Records the application in front, whose identifier announceStart and chooseModeForApp use to
    // look up and store the per-application mode.
    captureContext();

    // Resets each per-dictation field. The consumed count of zero makes apply count the final text
    // from its first character.
    setKind(kind);
    setNeedsAccessibility(false);
    setCurrentID(std::nullopt);
    setProcessingError(std::nullopt);
    setPendingAction({});
    setEditText(QString());
    setLiveText(QString());
    setConsumed(0);

    auto onEvent = weakCallback(
        this, [](DictationController *self, const DictationSession::Event &event) { self->handleSessionEvent(event); });
    // The task below captures this shared pointer, so the session stays alive until run returns,
    // even if the controller has moved on to another session.
    auto session = std::make_shared<DictationSession>(m_deps, m_settings.microphoneUID(), onEvent, m_clock);
    setSession(session);
    // The phase stays starting until the session's recording event arrives; toggle in this phase
    // stops the session.
    setPhase(Phase::starting());
    notifyStateChange();

    // Runs from the next turn of the event loop, after this call has finished setting up. Always
    // runs, even when cancelled before that turn, so that every cancel ends in sessionEnded.
    QPointer<DictationController> self(this);
    // Each dictation gets a fresh stop source, so a stop requested on the previous one does not
    // reach this task.
    m_sessionStop = std::stop_source();
    m_sessionTask =
        spawn([self, session, stop = m_sessionStop.get_token()] { return runSession(self, session, stop); });
}

// Awaits the session's outcome and passes it to sessionEnded, but only while the controller exists
// and still holds this same session.
QCoro::Task<void> DictationController::runSession(QPointer<DictationController> self,
                                                  std::shared_ptr<DictationSession> session, std::stop_token stop)
{
    // Escape can fire after the controller is gone, so it cancels only through the guarded
    // pointer.
    std::function<void()> onEscape = [self] {
        if (self)
            self->cancel();
    };
    QCoro::Task<Outcome> running = session->run(std::move(onEscape), stop);
    const Outcome outcome = co_await running;
    if (self && self->m_session == session)
        self->sessionEnded(outcome, *session);
}

// One key drives the whole cycle. It stops a starting or recording dictation, is ignored while
// finishing, and from idle or error starts a panel dictation.
void DictationController::toggle()
{
    switch (m_phase.kind) {
    case Phase::Kind::starting:
    case Phase::Kind::recording:
        stopSession();
        return;
    // Recognition is completing what it got; a press now neither stops it again nor starts a new
    // dictation.
    case Phase::Kind::finishing:
        return;
    case Phase::Kind::idle:
    case Phase::Kind::error:
        // Going through runOrHoldBack lets an unsaved edit be resolved first; the guarded pointer
        // covers the action running later from resolvePendingAction.
        runOrHoldBack([self = QPointer<DictationController>(this)] {
            if (self)
                self->start(Kind::panel);
        });
        return;
    }
}

// A normal finish: the session stops the microphone and recognition completes, unlike cancel,
// which requests the task's stop.
void DictationController::stopSession()
{
    if (m_session)
        m_session->stop();
}

void DictationController::cancel()
{
    // Without a session or a running task there is nothing to cancel.
    if (!m_session || !m_sessionTask.isValid())
        return;
    // A cancel during finishing makes the session report finishedEarly instead of cancelled.
    if (m_phase.kind == Phase::Kind::finishing)
        m_session->setFinishingEarly(true);
    // The task still runs to an outcome, so runSession calls sessionEnded after a cancel as well.
    m_sessionStop.request_stop();
}

// Settles a dictation that started as pending, and only once: later calls, and a pending argument,
// are ignored. If the dictation is already busy, the announcement that announceStart skipped for
// pending is made now.
void DictationController::resolveKind(Kind kind)
{
    if (m_kind != Kind::pending || kind == Kind::pending)
        return;
    setKind(kind);
    if (isBusy())
        announceStart();
}

void DictationController::captureContext()
{
    if (isBusy() || !m_frontmost)
        return;
    const std::optional<RunningApplication> app = m_frontmost->current();
    // The controller's own process is skipped, so bringing up its panel does not become the
    // context.
    if (!app || app->processID == ownProcessID)
        return;
    // Each change signal fires only when the value actually differs.
    if (m_contextBundleID != app->appID) {
        m_contextBundleID = app->appID;
        emit contextBundleIDChanged();
    }
    if (m_contextAppName != app->name) {
        m_contextAppName = app->name;
        emit contextAppNameChanged();
    }
}

void DictationController::handleSessionEvent(const DictationSession::Event &event)
{
    switch (event.kind) {
    case DictationSession::Event::Kind::recording:
        // The session sets its start time just before it emits this event.
        setStartedAt(m_session ? m_session->startedAt() : std::nullopt);
        setPhase(Phase::recording());
        notifyStateChange();
        m_deps.playSound(QStringLiteral("Tink"));
        announceStart();
        return;
    case DictationSession::Event::Kind::update:
        apply(event.recognition);
        return;
    // The mode keys are dropped as soon as recording stops; a quick dictation's badge switches to
    // processing.
    case DictationSession::Event::Kind::finishing:
        unregisterModeKeys();
        if (m_kind == Kind::quick)
            m_badge->show(BadgeState::Kind::processing);
        setPhase(Phase::finishing());
        notifyStateChange();
        return;
    }
}

void DictationController::apply(const Recognition &recognition)
{
    // Only the growth of the final text reaches the editor, so the user's edits of what is already
    // there survive every update. The part already consumed ends on a character boundary, so the
    // growth is counted on its own: one pass over the whole text per update.
    const qsizetype seen = firstGraphemeClusters(recognition.final, m_consumed).size();
    // For example, with m_consumed 3 and final "Hello", seen is 3, "lo" is appended and consumed
    // becomes 5; an unchanged final text appends nothing.
    if (seen < recognition.final.size()) {
        const QString growth = recognition.final.mid(seen);
        setEditText(m_editText + growth);
        setConsumed(m_consumed + graphemeClusterCount(growth));
    }
    // The live text is replaced whole on each update, unlike the final text.
    setLiveText(recognition.live);
}

void DictationController::announceStart()
{
    switch (m_kind) {
    // Nothing is announced yet; resolveKind calls this again once the kind is known.
    case Kind::pending:
        return;
    case Kind::panel:
        callShowPanel();
        return;
    case Kind::quick:
        if (onQuickStart)
            onQuickStart();
        // The label shows the mode stored for the context application.
        showModeLabel(m_settings.modeForApp(m_contextBundleID));
        m_badge->show(BadgeState::Kind::recording);
        registerModeKeys();
        return;
    }
}

// The label fades from one title to the next in the badge's window.
void DictationController::showModeLabel(const ModeChoice &choice)
{
    m_badge->setLabel(title(choice));
}

// Binds the digit keys, with the quick hot key's modifiers, to the mode choices, one digit each,
// up to the shorter of the two lists. Each identifier also joins the session's hot-key list, so
// the session's release at its end covers any still held.
void DictationController::registerModeKeys()
{
    if (!m_session)
        return;
    // Earlier mode keys are cleared first, so a repeated call does not register duplicates.
    unregisterModeKeys();
    const quint32 modifiers = m_settings.quickHotKey().modifiers;
    const QList<ModeChoice> choices = modeKeyChoices();
    QList<quint32> ids;
    for (qsizetype i = 0; i < choices.size() && i < qsizetype(HotKey::digitKeyCodes.size()); ++i) {
        auto press =
            weakCallback(this, [choice = choices[i]](DictationController *self) { self->chooseModeForApp(choice); });
        const std::optional<quint32> id =
            m_session->deps().registerHotKey(HotKey{HotKey::digitKeyCodes[size_t(i)], modifiers}, std::move(press));
        // A refused combination leaves that digit unbound; the remaining digits are still tried.
        if (!id)
            continue;
        m_session->hotKeys().append(*id);
        ids.append(*id);
    }
    setModeKeyIDs(ids);
}

// Only identifiers the session still holds are unregistered; those it has already released are
// skipped, so none is unregistered twice.
void DictationController::unregisterModeKeys()
{
    for (const quint32 id : std::as_const(m_modeKeyIDs)) {
        if (!m_session || !m_session->hotKeys().contains(id))
            continue;
        m_session->hotKeys().removeOne(id);
        m_session->deps().unregisterHotKey(id);
    }
    setModeKeyIDs({});
}

// Stores the choice for the context application; the label updates only while a quick dictation
// runs.
void DictationController::chooseModeForApp(const ModeChoice &choice)
{
    m_settings.setModeForApp(choice, m_contextBundleID);
    if (isBusy() && m_kind == Kind::quick)
        showModeLabel(choice);
}

void DictationController::reportHotKeyConflicts(const QStringList &displayStrings)
{
    // An empty list clears only a hot-key error; an error with another cause stays.
    if (displayStrings.isEmpty()) {
        clearError(Failure::Cause::hotKeys());
        return;
    }
    // While a dictation runs, the conflict is not reported, so its phase is not replaced.
    if (isBusy())
        return;
    // The refused combinations, joined with commas, fill the message's placeholder.
    const QString message = localized(u"Сочетание %@ занято другой программой — назначьте другое в настройках.",
                                      displayStrings.join(QStringLiteral(", ")));
    setPhase(Phase::error({message, Failure::Cause::hotKeys()}));
    notifyStateChange();
    callShowPanel();
}

// Returns to idle only when the current phase is an error with this cause; any other phase or
// cause is left alone.
void DictationController::clearError(const Failure::Cause &cause)
{
    if (m_phase.kind != Phase::Kind::error || !m_phase.failure || m_phase.failure->cause != cause)
        return;
    setPhase(Phase::idle());
    notifyStateChange();
}

} // namespace quorvel
