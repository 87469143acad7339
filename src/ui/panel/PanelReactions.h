#pragma once

#include "engine/session/DictationTypes.h"

#include <QObject>

#include <optional>

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class PanelState;

// The panel's answers to changes of the dictation, each only on a real change and never for the state
// found at the start: the settings close when a dictation becomes busy or an action starts waiting
// behind an unsaved edit; every copy flashes its confirmation (two copies of one target flash twice);
// the panel asks for `expandedPanelHeight` when the shown record comes to have versions or a rewrite,
// and again only after it had neither in between (looked at once per event-loop turn).
class PanelReactions : public QObject {
    Q_OBJECT
public:
    PanelReactions(DictationController &dictation, PanelState &state, QObject *parent = nullptr);

    // The shown record has a version or a rewrite running.
    static bool needsHeight(const DictationController &dictation);

    static constexpr double expandedPanelHeight = 540;

private:
    void busyChanged();
    void pendingChanged();
    void copyChanged();
    void scheduleHeightCheck();
    void heightChanged();

    DictationController &m_dictation;
    PanelState &m_state;
    bool m_busy;
    bool m_pending;
    std::optional<CopyEvent> m_lastCopy;
    bool m_needsHeight;
    bool m_heightCheckPending = false;
};

} // namespace quorvel::ui
