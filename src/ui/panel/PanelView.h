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

// What the panel's root view is made of beyond the controller and the panel state. The settings face is
// made once (the application gives the settings view; without one a placeholder page shows); the area
// under the header is made with each dictation face (without a factory: the transcript area).
struct PanelViewParts {
    using Factory = std::function<QWidget *(DictationController &, PanelState &)>;
    Factory settingsFace;
    Factory transcriptArea;
    HistorySidebarEnvironment history;
    // For the recording time; none: the system clock.
    const Clock *clock = nullptr;
};

// The floating panel's root view. It shows the settings face exactly while the settings are asked for
// and no dictation is busy, otherwise the dictation face; the two cross-fade in 0.18 s. The dictation
// face is made anew each time it comes back, so it returns with an empty search and a fresh today.
// It also runs the panel's reactions to the dictation (see PanelReactions).
class PanelView : public QWidget {
    Q_OBJECT
public:
    PanelView(DictationController &dictation, PanelState &state, PanelViewParts parts = {}, QWidget *parent = nullptr);

    // Which face the state asks for.
    static bool showsSettings(const DictationController &dictation, const PanelState &state);

    bool isShowingSettings() const { return m_settingsShown; }
    // The face on show.
    QWidget *face() const;
    QWidget *settingsFace() const { return m_settingsFace; }
    // The dictation face while it shows, else none.
    DictationFace *dictationFace() const { return m_settingsShown ? nullptr : m_dictationFace.data(); }
    bool isFading() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateFace();
    void showDictationFace();

    DictationController &m_dictation;
    PanelState &m_state;
    PanelViewParts m_parts;
    PanelReactions *m_reactions;
    FaceFade *m_fade;
    QPointer<QWidget> m_settingsFace;
    QPointer<DictationFace> m_dictationFace;
    bool m_settingsShown = false;
};

} // namespace quorvel::ui
