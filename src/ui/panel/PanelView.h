#pragma once

#include "base/Clock.h"
#include "ui/panel/HistorySidebar.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class DictationFace;
class FaceFade;
class PanelReactions;
class PanelState;

// What the panel's root view is made of beyond the controller and the panel state. Empty factories
// give the default views: the settings face shows a placeholder page until the settings view is in the
// tree; the main column's area below the header is the transcript area.
struct PanelViewParts {
    using Factory = std::function<QWidget *(DictationController &, PanelState &)>;
    Factory settingsFace;
    Factory transcriptArea;
    HistorySidebarEnvironment history;
    // For the recording time; none: the system clock.
    const Clock *clock = nullptr;
};

// The floating panel's root view. It shows the settings face exactly while the settings are asked for
// and no dictation is busy, otherwise the dictation face; the two cross-fade in 0.18 s. Each face is
// made anew when it comes back, so the dictation face returns with an empty search and a fresh today.
// It also runs the panel's reactions to the dictation (see PanelReactions).
class PanelView : public QWidget {
    Q_OBJECT
public:
    PanelView(DictationController &dictation, PanelState &state, PanelViewParts parts = {},
              QWidget *parent = nullptr);

    // Which face the state asks for.
    static bool showsSettings(const DictationController &dictation, const PanelState &state);

    bool isShowingSettings() const { return m_settingsShown; }
    QWidget *face() const { return m_face; }
    // The dictation face while it shows, else none.
    DictationFace *dictationFace() const;
    bool isFading() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateFace();
    QWidget *makeFace(bool settings);

    DictationController &m_dictation;
    PanelState &m_state;
    PanelViewParts m_parts;
    PanelReactions *m_reactions;
    FaceFade *m_fade;
    QPointer<QWidget> m_face;
    bool m_settingsShown = false;
};

} // namespace quorvel::ui
