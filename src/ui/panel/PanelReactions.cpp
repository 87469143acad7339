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
    connect(&dictation, &DictationController::currentIDChanged, this, &PanelReactions::heightChanged);
    connect(&dictation, &DictationController::jobsChanged, this, &PanelReactions::heightChanged);
    connect(&dictation.history(), &HistoryStore::itemsChanged, this, &PanelReactions::heightChanged);
}

bool PanelReactions::needsHeight(const DictationController &dictation)
{
    if (dictation.currentJob())
        return true;
    const std::optional<Transcript> current = dictation.current();
    return current && !current->versions.isEmpty();
}

void PanelReactions::busyChanged()
{
    const bool busy = m_dictation.isBusy();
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
    if (copy == m_lastCopy)
        return;
    m_lastCopy = copy;
    if (copy)
        m_state.flashCopied(copy->target);
}

void PanelReactions::heightChanged()
{
    const bool needs = needsHeight(m_dictation);
    if (needs == m_needsHeight)
        return;
    m_needsHeight = needs;
    if (needs && m_state.onNeedsHeight)
        m_state.onNeedsHeight(expandedPanelHeight);
}

} // namespace quorvel::ui
