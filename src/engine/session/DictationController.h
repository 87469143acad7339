#pragma once

#include "base/Clock.h"
#include "base/async/TaskHandle.h"
#include "core/history/Transcript.h"
#include "core/modes/CustomMode.h"
#include "core/modes/ModeChoice.h"
#include "engine/badge/CursorBadge.h"
#include "engine/session/DictationDependencies.h"
#include "engine/session/DictationSession.h"
#include "engine/session/DictationTypes.h"
#include "engine/session/TriggerTarget.h"
#include "platform/FrontmostApplication.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

class AccountStore;
class AppSettings;
class HistoryStore;

// The one object through which the application dictates: the phase of the dictation in progress and
// its session, the text being dictated, the current history record with its edit and its rewrites,
// the last copy to the clipboard, and the cursor badge of a quick dictation. Every observed field has
// its own change signal. Main thread only; every callback it hands out holds it weakly.
class DictationController : public QObject, public TriggerTarget {
    Q_OBJECT
public:
    using Phase = DictationPhase;
    using Kind = DictationKind;
    using Failure = DictationFailure;
    using Outcome = DictationSession::Outcome;

    // `account` may be null (tests); the views read it. `frontmost` tells the context application; null:
    // none is ever known. The clock dates the session's stamps.
    DictationController(HistoryStore &history, AppSettings &settings, AccountStore *account, DictationDependencies deps,
                        std::unique_ptr<CursorBadge> badge, std::shared_ptr<FrontmostApplication> frontmost,
                        const Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~DictationController() override;

    // Observed fields.
    const Phase &phase() const { return m_phase; }
    Kind kind() const override { return m_kind; }
    const std::optional<QString> &contextBundleID() const { return m_contextBundleID; }
    const std::optional<QString> &contextAppName() const { return m_contextAppName; }
    bool needsAccessibility() const { return m_needsAccessibility; }
    void setNeedsAccessibility(bool needs);
    const QString &liveText() const { return m_liveText; }
    const std::optional<QUuid> &currentID() const { return m_currentID; }
    const std::optional<QDateTime> &startedAt() const { return m_startedAt; }
    const QString &editText() const { return m_editText; }
    // The panel's editor writes here.
    void setEditText(const QString &text);
    const std::map<QUuid, ProcessingJob> &jobs() const { return m_jobs; }
    const std::optional<CopyEvent> &lastCopy() const { return m_lastCopy; }
    const std::optional<Failure> &processingError() const { return m_processingError; }
    bool hasPendingAction() const { return bool(m_pendingAction); }
    // The panel's third choice: the action is dropped and the edit stays.
    void clearPendingAction();
    const std::shared_ptr<DictationSession> &session() const { return m_session; }
    qsizetype consumed() const { return m_consumed; }
    const QList<quint32> &modeKeyIDs() const { return m_modeKeyIDs; }

    HistoryStore &history() const { return m_history; }
    AppSettings &settings() const { return m_settings; }
    AccountStore *account() const { return m_account; }
    const DictationDependencies &deps() const { return m_deps; }
    CursorBadge &badge() const { return *m_badge; }

    // Installed by the application.
    std::function<void()> onStateChange;
    std::function<void()> onQuickStart;
    std::function<void()> showPanel;
    std::function<void()> openSettings;

    // The life of a dictation.
    void start(Kind kind) override;
    void toggle() override;
    void resolveKind(Kind kind) override;
    void stopSession() override;
    void cancel();
    void captureContext();
    void chooseModeForApp(const ModeChoice &choice);
    void reportHotKeyConflicts(const QStringList &displayStrings);
    void clearError(const Failure::Cause &cause);

    // Queries.
    bool isBusy() const override { return m_phase.isBusy(); }
    std::optional<Transcript> current() const;
    const ProcessingJob *currentJob() const;
    QString shownText() const;
    bool hasUnsavedEdit() const;
    QString title(const ModeChoice &choice) const;
    QList<ModeChoice> modeKeyChoices() const;
    std::optional<QString> latestText() const;
    // The text dictated so far: the editor's text and the live tail, trimmed.
    QString capturedText() const;

    // Records, versions, rewrites and delivery.
    void process(const ModeChoice &choice, const Delivery &delivery);
    void processCurrent(const ModeChoice &choice);
    void deliver(const QString &text, const QUuid &recordID, const Delivery &delivery, bool failed);
    qint64 copy(const QString &text, const CopyTarget &target);
    void saveEdit(bool copy);
    void selectVersion(const std::optional<QUuid> &versionID);
    void open(const Transcript &record);
    void deleteTranscript(const QUuid &recordID);
    void resolvePendingAction(bool save);

    // The end of a dictation.
    void sessionEnded(const Outcome &outcome, const DictationSession &session);
    void insertFinished(InsertOutcome outcome, bool failed);
    Failure::Cause failureCause(const std::optional<QString> &serverCode);

    // The process whose windows never become the context (this one; tests change it).
    qint64 ownProcessID;

signals:
    void phaseChanged();
    void kindChanged();
    void contextBundleIDChanged();
    void contextAppNameChanged();
    void needsAccessibilityChanged();
    void liveTextChanged();
    void currentIDChanged();
    void startedAtChanged();
    void editTextChanged();
    void jobsChanged();
    void lastCopyChanged();
    void processingErrorChanged();
    void pendingActionChanged();
    void sessionChanged();
    void consumedChanged();
    void modeKeyIDsChanged();
    // How a quick dictation's text reached its target (pasted, or only copied and why); `failed`:
    // the text was the unprocessed one after a failed rewrite. The shell logs it.
    void insertionFinished(InsertOutcome outcome, bool failed);

private:
    static QCoro::Task<void> runSession(QPointer<DictationController> self, std::shared_ptr<DictationSession> session,
                                        std::stop_token stop);
    static QCoro::Task<void> runProcessingJob(QPointer<DictationController> self, DictationDependencies deps,
                                              QUuid recordID, QString text, ProcessingRequest request,
                                              ModeChoice choice, std::optional<CustomMode> mode, Delivery delivery,
                                              std::stop_token stop);

    void handleSessionEvent(const DictationSession::Event &event);
    void apply(const Recognition &recognition);
    void announceStart();
    void registerModeKeys();
    void unregisterModeKeys();
    void showModeLabel(const ModeChoice &choice);

    void processingFinished(const QUuid &recordID, const ModeChoice &choice, const std::optional<CustomMode> &mode,
                            const QString &text, const Delivery &delivery, const std::optional<QString> &result,
                            const std::exception_ptr &error);
    // Runs the action now, or holds it back while an edit is unsaved.
    void runOrHoldBack(std::function<void()> action);
    void selectVersionNow(const std::optional<QUuid> &versionID);
    void openNow(const QUuid &recordID);

    void complete(std::optional<double> duration, std::optional<qint32> target, bool insert);
    void fail(const QString &message, const std::optional<QString> &serverCode, std::optional<double> duration);
    qint64 record(const QString &text, std::optional<double> duration, bool copy);
    void endCancelled(std::optional<double> duration);

    void setPhase(const Phase &phase);
    void setKind(Kind kind);
    void setLiveText(const QString &text);
    void setCurrentID(const std::optional<QUuid> &id);
    void setStartedAt(const std::optional<QDateTime> &at);
    void setProcessingError(const std::optional<Failure> &failure);
    void setPendingAction(std::function<void()> action);
    void setConsumed(qsizetype consumed);
    void setModeKeyIDs(const QList<quint32> &ids);
    void setSession(std::shared_ptr<DictationSession> session);
    void notifyStateChange();
    void callShowPanel();

    HistoryStore &m_history;
    AppSettings &m_settings;
    AccountStore *m_account;
    const DictationDependencies m_deps;
    std::unique_ptr<CursorBadge> m_badge;
    std::shared_ptr<FrontmostApplication> m_frontmost;
    const Clock &m_clock;

    Phase m_phase;
    Kind m_kind = Kind::panel;
    std::optional<QString> m_contextBundleID;
    std::optional<QString> m_contextAppName;
    bool m_needsAccessibility = false;
    QString m_liveText;
    std::optional<QUuid> m_currentID;
    std::optional<QDateTime> m_startedAt;
    QString m_editText;
    std::map<QUuid, ProcessingJob> m_jobs;
    std::optional<CopyEvent> m_lastCopy;
    std::optional<Failure> m_processingError;
    std::function<void()> m_pendingAction;
    std::shared_ptr<DictationSession> m_session;
    // Cancels the running session. Its own, not the task handle's: a task cancelled through its
    // handle before its first turn never runs, and its session would never end.
    std::stop_source m_sessionStop;
    TaskHandle<void> m_sessionTask;
    qsizetype m_consumed = 0;
    QList<quint32> m_modeKeyIDs;
};

} // namespace quorvel
