#pragma once

#include "ui/panel/HistorySidebar.h"

#include <QPointer>
#include <QWidget>

#include <chrono>

class QGraphicsOpacityEffect;

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class Transition;

// The dictation face's left edge: while the sidebar is open, the history sidebar and the line beside it.
// Opening slides the sidebar in from the leading edge and fades it in, growing the slot from nothing to
// its full width in the time the panel state gives, the time in which the window widens for it; closing
// runs the other way and then drops the sidebar, so the next one starts with an empty search.
class SidebarSlot : public QWidget {
    Q_OBJECT
public:
    SidebarSlot(DictationController &dictation, PanelState &state, HistorySidebarEnvironment environment,
                QWidget *parent = nullptr);

    HistorySidebar *sidebar() const { return m_sidebar; }
    // 0 closed, 1 fully open.
    double openness() const;

    // The sidebar's width and the line beside it.
    static int fullWidth();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void openChanged(std::chrono::milliseconds animation);
    void step(double openness);
    void place();

    DictationController &m_dictation;
    PanelState &m_state;
    HistorySidebarEnvironment m_environment;
    QWidget *m_content = nullptr;
    QPointer<HistorySidebar> m_sidebar;
    QGraphicsOpacityEffect *m_fade = nullptr;
    Transition *m_transition;
};

} // namespace quorvel::ui
