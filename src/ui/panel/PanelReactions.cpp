/*
 * Turns changes of the dictation into panel actions, acting only on real edges. The constructor
 * records the busy flag, the pending action, the last copy and the height need, so the starting
 * state never triggers anything. Becoming busy or gaining a pending action closes the settings,
 * and a new copy flashes its target. Height-related signals are coalesced into one queued check,
 * which asks for the expanded height only when the need turns from false to true.
 */
#include "ui/panel/PanelReactions.h"

#include "core/history/HistoryStore.h"
#include "engine/session/DictationController.h"
#include "ui/controls/PanelState.h"

namespace quorvel::ui {

PanelReactions::PanelReactions(DictationController &dictation, PanelState &state, QObject *parent)
    : QObject(parent), m_dictation(dictation), m_state(state), m_busy(dictation.isBusy()),
      m_pending(dictation.hasPendingAction()), m_lastCopy(dictation.lastCopy()), m_needsHeight(needsHeight(dictation))
{
    connect(&dictation, &DictationController::phaseChanged, this, &PanelReactions::busyChanged);
    connect(&dictation, &DictationController::pendingActionChanged, this, &PanelReactions::pendingChanged);
    connect(&dictation, &DictationController::lastCopyChanged, this, &PanelReactions::copyChanged);
    connect(&dictation, &DictationController::currentIDChanged, this, &PanelReactions::scheduleHeightCheck);
    connect(&dictation, &DictationController::jobsChanged, this, &PanelReactions::scheduleHeightCheck);
    connect(&dictation.history(), &HistoryStore::itemsChanged, this, &PanelReactions::scheduleHeightCheck);
}

bool PanelReactions::needsHeight(const DictationController &dictation)
{
    // A running job counts even when the record has no versions yet.
    if (dictation.currentJob())
        return true;
    const std::optional<Transcript> current = dictation.current();
    return current && !current->versions.isEmpty();
}

void PanelReactions::busyChanged()
{
    const bool busy = m_dictation.isBusy();
    // A repeat of the stored value does nothing. Only a flip is acted on.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        m_state.setShowingSettings(false);
}

void PanelReactions::pendingChanged()
{
    const bool pending = m_dictation.hasPendingAction();
    if (pending == m_pending)
        return;
    m_pending = pending;
    if (pending)
        m_state.setShowingSettings(false);
}

void PanelReactions::copyChanged()
{
    const std::optional<CopyEvent> copy = m_dictation.lastCopy();
    // A copy unequal to the last one is recorded. It flashes only when a copy is present; clearing
    // to none flashes nothing.
    if (copy == m_lastCopy)
        return;
    m_lastCopy = copy;
    if (copy)
        m_state.flashCopied(copy->target);
}

void PanelReactions::scheduleHeightCheck()
{
    // Looked at once the change is complete, on the next turn, as a view sees it: a finished rewrite
    // drops its job a moment before its version is stored, and that moment is no new edge.
    if (m_heightCheckPending)
        return;
    // The flag is set before queueing, so a current-record change and a jobs change in the same
    // turn give a single check.
    m_heightCheckPending = true;
    QMetaObject::invokeMethod(this, &PanelReactions::heightChanged, Qt::QueuedConnection);
}

void PanelReactions::heightChanged()
{
    // The flag is cleared first, so a signal raised during this check queues another one.
    m_heightCheckPending = false;
    const bool needs = needsHeight(m_dictation);
    if (needs == m_needsHeight)
        return;
    m_needsHeight = needs;
    // The callback is optional on the panel state and is called only when set. The false-to-true
    // edge is the only case that asks for height.
    if (needs && m_state.onNeedsHeight)
        m_state.onNeedsHeight(expandedPanelHeight);
}

} // namespace quorvel::ui
