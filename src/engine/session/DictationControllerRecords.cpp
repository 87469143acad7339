// Records and their versions: rewrites on the backend and their delivery, copies, saved edits, and the
// action held back behind an unsaved edit.
#include "engine/session/DictationController.h"

#include "base/Localization.h"
#include "base/WeakCallback.h"
#include "core/api/ServerError.h"
#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"
#include "engine/session/CustomModeVersion.h"
#include "engine/session/SessionFailure.h"

namespace quorvel {

namespace {

// The backend's error code, when the error is the backend's and carries one.
std::optional<QString> serverCodeOf(const std::exception_ptr &error)
{
    // Rethrows in order to match the type; another exception type, or a ServerError of another
    // kind, yields none.
    try {
        std::rethrow_exception(error);
    } catch (const ServerError &e) {
        if (e.kind() == ServerError::Kind::code)
            return e.serverCode();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

// Starts a backend rewrite of the current record with a built-in or custom mode. Nothing happens
// for the as-is mode, without a current record, while that record already has a job, or while a
// dictation is busy; m_jobs keeps at most one job per record.
void DictationController::process(const ModeChoice &choice, const Delivery &delivery)
{
    if (choice == ModeChoice::builtIn(ProcessingMode::asIs))
        return;
    const std::optional<Transcript> record = current();
    if (!record || m_jobs.contains(record->id) || isBusy())
        return;

    std::optional<CustomMode> mode;
    std::optional<ProcessingRequest> request;
    if (const std::optional<ProcessingMode> builtIn = choice.builtInMode()) {
        request = ProcessingRequest::builtIn(*builtIn);
    } else {
        // A custom choice whose mode is no longer in the settings is dropped without an error.
        for (const CustomMode &custom : m_settings.customModes()) {
            if (custom.id == choice.customID()) {
                mode = custom;
                break;
            }
        }
        if (!mode)
            return;
        request = ProcessingRequest::custom(mode->instruction);
    }

    setProcessingError(std::nullopt);
    // Only an insert delivery shows progress on the badge; a copy delivery does not.
    if (delivery.kind == Delivery::Kind::insert)
        m_badge->show(BadgeState::Kind::processing);

    QPointer<DictationController> self(this);
    // The job captures copies of the dependencies and the record's id and text, so it does not
    // depend on the record staying current; the shared handle lets the map entry cancel or detach
    // it.
    auto task =
        std::make_shared<TaskHandle<void>>(spawn([self, deps = m_deps, id = record->id, text = record->text,
                                                  request = *request, choice, mode, delivery](std::stop_token stop) {
            return runProcessingJob(self, deps, id, text, request, choice, mode, delivery, stop);
        }));
    // The title is taken now, so the job's label stays the same even if the choice's name changes
    // later.
    m_jobs[record->id] = ProcessingJob{choice, title(choice), std::move(task)};
    emit jobsChanged();
}

// Collects either the answer or the exception, then hands both to processingFinished unless the
// job was stopped or the controller is gone.
QCoro::Task<void> DictationController::runProcessingJob(QPointer<DictationController> self, DictationDependencies deps,
                                                        QUuid recordID, QString text, ProcessingRequest request,
                                                        ModeChoice choice, std::optional<CustomMode> mode,
                                                        Delivery delivery, std::stop_token stop)
{
    std::optional<QString> result;
    std::exception_ptr error;
    try {
        QCoro::Task<QString> asking = deps.process(text, request, stop);
        QString answer = co_await asking;
        result = std::move(answer);
    } catch (...) {
        error = std::current_exception();
    }
    // A cancelled job (its record deleted) ends silently, even when the answer had come.
    if (stop.stop_requested() || !self)
        co_return;
    self->processingFinished(recordID, choice, mode, text, delivery, result, error);
}

void DictationController::processingFinished(const QUuid &recordID, const ModeChoice &choice,
                                             const std::optional<CustomMode> &mode, const QString &text,
                                             const Delivery &delivery, const std::optional<QString> &result,
                                             const std::exception_ptr &error)
{
    // The job's handle goes with its entry; the task is ending anyway.
    if (auto job = m_jobs.find(recordID); job != m_jobs.end()) {
        job->second.task->detach();
        m_jobs.erase(job);
        emit jobsChanged();
    }

    if (result) {
        // A custom mode yields its version through customModeVersionIfPresent; otherwise the
        // version carries the built-in mode's raw value.
        std::optional<Version> version = customModeVersionIfPresent(mode, *result, m_clock);
        if (!version)
            version = Version{QUuid::createUuid(), m_clock.timestamp(), choice.builtInMode()->rawValue(), std::nullopt,
                              *result};
        m_history.addVersion(*version, recordID);
        // The editor shows the rewrite only if the user is still on this record.
        if (m_currentID == recordID)
            setEditText(*result);
        deliver(*result, recordID, delivery, false);
        return;
    }

    // When an insert rewrite fails, the original text is still inserted, marked as failed; a
    // failed copy rewrite leaves the clipboard alone.
    if (delivery.kind == Delivery::Kind::insert)
        deliver(text, recordID, delivery, true);
    const Failure::Cause cause = failureCause(serverCodeOf(error));
    // The error message and the sound are only for the record on screen.
    if (m_currentID != recordID)
        return;
    // The suffix tells the user whether the original text was inserted or the clipboard kept its
    // earlier text.
    const QString suffix = delivery.kind == Delivery::Kind::insert ? localized(u"Вставлен исходник.")
                                                                   : localized(u"В буфере — прежний текст.");
    setProcessingError(Failure{SessionFailure::of(error).message + u' ' + suffix, cause});
    m_deps.playSound(QStringLiteral("Basso"));
}

// Rewrites the current record and copies the result, once any unsaved edit is resolved.
void DictationController::processCurrent(const ModeChoice &choice)
{
    runOrHoldBack([self = QPointer<DictationController>(this), choice] {
        if (self)
            self->process(choice, Delivery::copy());
    });
}

void DictationController::deliver(const QString &text, const QUuid &recordID, const Delivery &delivery, bool failed)
{
    switch (delivery.kind) {
    case Delivery::Kind::insert:
        // insertFinished is told whether the text being inserted is the original left by a failed
        // rewrite.
        m_deps.insert(text, delivery.target,
                      weakCallback(this, [failed](DictationController *self, InsertOutcome outcome) {
                          self->insertFinished(outcome, failed);
                      }));
        return;
    case Delivery::Kind::copy:
        // A copy is made only if the record is still on screen, so a late job does not overwrite
        // the clipboard for another record.
        if (m_currentID == recordID)
            copy(text, CopyTarget::record(recordID));
        return;
    case Delivery::Kind::copyIfUnchanged:
        // Any write to the clipboard since, ours included, means the user has moved on.
        if (m_deps.pasteboard->changeCount() == delivery.since)
            copy(text, CopyTarget::record(recordID));
        return;
    }
}

// Writes to the clipboard and returns the change count right after the write; a copyIfUnchanged
// delivery compares against such a count.
qint64 DictationController::copy(const QString &text, const CopyTarget &target)
{
    m_deps.pasteboard->setString(text);
    m_lastCopy = CopyEvent{target, QUuid::createUuid()};
    emit lastCopyChanged();
    return m_deps.pasteboard->changeCount();
}

// Saves the trimmed edit as a new version of the current record, and copies it when asked. It
// relies on an unsaved edit implying a current record. An all-whitespace edit is not saved and
// stays unsaved.
void DictationController::saveEdit(bool copyIt)
{
    if (!hasUnsavedEdit())
        return;
    const QString text = m_editText.trimmed();
    if (text.isEmpty())
        return;
    const QUuid recordID = *m_currentID;
    const Version version{QUuid::createUuid(), m_clock.timestamp(), std::nullopt, std::nullopt, text};
    // If the history refuses the version, the editor keeps its untrimmed text.
    if (!m_history.addVersion(version, recordID))
        return;
    // The editor takes the trimmed text so it matches the saved version.
    setEditText(text);
    if (copyIt)
        copy(text, CopyTarget::record(recordID));
}

void DictationController::selectVersion(const std::optional<QUuid> &versionID)
{
    runOrHoldBack([self = QPointer<DictationController>(this), versionID] {
        if (self)
            self->selectVersionNow(versionID);
    });
}

// When the returned record has no selected version, or its selected id matches none of its
// versions, the original text is shown and copied.
void DictationController::selectVersionNow(const std::optional<QUuid> &versionID)
{
    if (!m_currentID)
        return;
    const QUuid recordID = *m_currentID;
    const std::optional<Transcript> record = m_history.selectVersion(versionID, recordID);
    if (!record)
        return;
    QString text = record->text;
    if (record->selectedVersionID)
        for (const Version &version : record->versions)
            if (version.id == *record->selectedVersionID)
                text = version.text;
    setEditText(text);
    copy(text, CopyTarget::record(recordID));
}

void DictationController::open(const Transcript &record)
{
    // Opening is refused outright during a dictation rather than held back.
    if (isBusy())
        return;
    runOrHoldBack([self = QPointer<DictationController>(this), id = record.id] {
        if (self)
            self->openNow(id);
    });
}

void DictationController::openNow(const QUuid &recordID)
{
    // The record is looked up again, because it may have been deleted while the action was held
    // back.
    bool found = false;
    for (const Transcript &record : m_history.items())
        found = found || record.id == recordID;
    if (!found)
        return;
    // Opening a record clears only a dictation error; an error with another cause stays.
    clearError(Failure::Cause::dictation());
    setCurrentID(recordID);
    setProcessingError(std::nullopt);
    const QString text = shownText();
    setEditText(text);
    copy(text, CopyTarget::record(recordID));
}

void DictationController::deleteTranscript(const QUuid &recordID)
{
    if (auto job = m_jobs.find(recordID); job != m_jobs.end()) {
        // Cancelling also makes runProcessingJob end without calling processingFinished.
        job->second.task->cancel();
        // The task still ends on its own; its handle lets it go without cancelling anything else.
        job->second.task->detach();
        m_jobs.erase(job);
        emit jobsChanged();
    }
    m_history.deleteTranscript(recordID);
    // Editor state is reset only if the deleted record was the one on screen; a held-back action
    // that referred to it is dropped.
    if (m_currentID != recordID)
        return;
    setCurrentID(std::nullopt);
    setEditText(QString());
    setPendingAction({});
    setProcessingError(std::nullopt);
}

// Runs the action at once when there is no unsaved edit. Otherwise it stores the action, replacing
// any earlier one, and shows the panel so the user can save or discard; resolvePendingAction then
// runs it.
void DictationController::runOrHoldBack(std::function<void()> action)
{
    if (!hasUnsavedEdit()) {
        action();
        return;
    }
    setPendingAction(std::move(action));
    callShowPanel();
}

void DictationController::resolvePendingAction(bool save)
{
    if (!m_pendingAction)
        return;
    // The action is taken and cleared before it runs, so an action that itself calls runOrHoldBack
    // can hold back a new one.
    const std::function<void()> action = m_pendingAction;
    setPendingAction({});
    // Saving also copies the edit; discarding restores the text shown for the record.
    if (save)
        saveEdit(true);
    else
        setEditText(shownText());
    action();
}

} // namespace quorvel
