/*
 * Implements the controller's construction and teardown, its read-only queries over the history
 * store, the settings and the running jobs, and the setters of its observed fields. Each setter
 * stores the value and emits its change signal only when the value differs, so repeating a write
 * sends nothing. The pending action is the exception: it signals whenever an action was held
 * before or is held now. Queries find the current record by scanning the history for the current
 * identifier, so they return nothing once that record is gone from the store.
 */
#include "engine/session/DictationController.h"

#include "base/Localization.h"
#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"

#include <QCoreApplication>

namespace quorvel {

DictationController::DictationController(HistoryStore &history, AppSettings &settings, AccountStore *account,
                                         DictationDependencies deps, std::unique_ptr<CursorBadge> badge,
                                         std::shared_ptr<FrontmostApplication> frontmost, const Clock &clock,
                                         QObject *parent)
    : QObject(parent), ownProcessID(QCoreApplication::applicationPid()), m_history(history), m_settings(settings),
      m_account(account), m_deps(std::move(deps)), m_badge(std::move(badge)), m_frontmost(std::move(frontmost)),
      m_clock(clock)
{
    // badge() and the end-of-dictation paths dereference the badge without checks, so a null one
    // is refused here.
    Q_ASSERT(m_badge);
}

// The running session and the jobs are cancelled (the session by its stop, the jobs by their
// handles); their ends find the controller gone.
DictationController::~DictationController()
{
    m_sessionStop.request_stop();
}

// Queries.

std::optional<Transcript> DictationController::current() const
{
    if (!m_currentID)
        return std::nullopt;
    // Linear scan over the history; the matching record is returned by value, so later changes to
    // the store do not reach the caller's copy.
    for (const Transcript &record : m_history.items())
        if (record.id == *m_currentID)
            return record;
    return std::nullopt;
}

const ProcessingJob *DictationController::currentJob() const
{
    if (!m_currentID)
        return nullptr;
    // Jobs are keyed by their record's identifier; the returned pointer stays valid only until
    // that map entry is erased.
    const auto job = m_jobs.find(*m_currentID);
    return job == m_jobs.end() ? nullptr : &job->second;
}

namespace {

QString shownTextOf(const Transcript &record)
{
    // A selected version wins; when its identifier matches none of the record's versions, the
    // record's own text is shown instead.
    if (record.selectedVersionID)
        for (const Version &version : record.versions)
            if (version.id == *record.selectedVersionID)
                return version.text;
    return record.text;
}

} // namespace

QString DictationController::shownText() const
{
    const std::optional<Transcript> record = current();
    return record ? shownTextOf(*record) : QString();
}

bool DictationController::hasUnsavedEdit() const
{
    // Neither a busy dictation nor a running rewrite of the current record counts as an unsaved
    // edit, whatever the editor holds.
    if (isBusy())
        return false;
    const std::optional<Transcript> record = current();
    if (!record || m_jobs.contains(record->id))
        return false;
    // Trimmed comparison, so only whitespace around the text is no edit: "Hi " against "Hi" gives
    // false.
    return m_editText.trimmed() != shownTextOf(*record).trimmed();
}

QString DictationController::title(const ModeChoice &choice) const
{
    // Built-in choices take their own title; a custom choice whose mode no longer exists in
    // settings falls back to the as-is title.
    if (const std::optional<ProcessingMode> mode = choice.builtInMode())
        return mode->title();
    for (const CustomMode &mode : m_settings.customModes())
        if (mode.id == choice.customID())
            return mode.displayName();
    return ProcessingMode(ProcessingMode::asIs).title();
}

QList<ModeChoice> DictationController::modeKeyChoices() const
{
    // Digits 5 to 9.
    constexpr qsizetype customModeKeys = 5;
    QList<ModeChoice> choices;
    // Built-in modes come first in allCases order, then custom modes in settings order up to five;
    // with seven custom modes, the last two get no key.
    for (const ProcessingMode::Value mode : ProcessingMode::allCases())
        choices.append(ModeChoice::builtIn(mode));
    const QList<CustomMode> custom = m_settings.customModes();
    for (qsizetype i = 0; i < custom.size() && i < customModeKeys; ++i)
        choices.append(ModeChoice::custom(custom[i].id));
    return choices;
}

std::optional<QString> DictationController::latestText() const
{
    if (m_history.items().isEmpty())
        return std::nullopt;
    // The first history item counts as the latest; whitespace-only text yields none, and other
    // text is returned untrimmed.
    const QString &text = m_history.items().first().text;
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

QString DictationController::capturedText() const
{
    // Example: editor "Hello" and live tail " world " give "Hello world".
    return (m_editText + m_liveText).trimmed();
}

// Observed fields.

void DictationController::setPhase(const Phase &phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void DictationController::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

void DictationController::setNeedsAccessibility(bool needs)
{
    if (m_needsAccessibility == needs)
        return;
    m_needsAccessibility = needs;
    emit needsAccessibilityChanged();
}

void DictationController::setLiveText(const QString &text)
{
    if (m_liveText == text)
        return;
    m_liveText = text;
    emit liveTextChanged();
}

void DictationController::setCurrentID(const std::optional<QUuid> &id)
{
    if (m_currentID == id)
        return;
    m_currentID = id;
    emit currentIDChanged();
}

void DictationController::setStartedAt(const std::optional<QDateTime> &at)
{
    if (m_startedAt == at)
        return;
    m_startedAt = at;
    emit startedAtChanged();
}

void DictationController::setEditText(const QString &text)
{
    if (m_editText == text)
        return;
    m_editText = text;
    emit editTextChanged();
}

void DictationController::setProcessingError(const std::optional<Failure> &failure)
{
    if (m_processingError == failure)
        return;
    m_processingError = failure;
    emit processingErrorChanged();
}

void DictationController::setPendingAction(std::function<void()> action)
{
    // Remembering whether an action was held keeps clearing an empty slot silent.
    const bool had = bool(m_pendingAction);
    m_pendingAction = std::move(action);
    // A replaced action is a change too: the one that waits is another.
    if (had || m_pendingAction)
        emit pendingActionChanged();
}

void DictationController::clearPendingAction()
{
    setPendingAction({});
}

void DictationController::setConsumed(qsizetype consumed)
{
    if (m_consumed == consumed)
        return;
    m_consumed = consumed;
    emit consumedChanged();
}

void DictationController::setModeKeyIDs(const QList<quint32> &ids)
{
    if (m_modeKeyIDs == ids)
        return;
    m_modeKeyIDs = ids;
    emit modeKeyIDsChanged();
}

void DictationController::setSession(std::shared_ptr<DictationSession> session)
{
    if (m_session == session)
        return;
    m_session = std::move(session);
    emit sessionChanged();
}

void DictationController::notifyStateChange()
{
    // The installed callbacks are optional; without one, the call does nothing.
    if (onStateChange)
        onStateChange();
}

void DictationController::callShowPanel()
{
    if (showPanel)
        showPanel();
}

} // namespace quorvel
