#pragma once

#include "base/Clock.h"
#include "ui/panel/HistorySidebar.h"

#include <QWidget>

#include <functional>

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class PanelHeader;
class SidebarSlot;

// The panel's face for dictating: the history sidebar while it is open, beside the main column of the
// header over the transcript area.
class DictationFace : public QWidget {
    Q_OBJECT
public:
    using AreaFactory = std::function<QWidget *(DictationController &, PanelState &)>;

    DictationFace(DictationController &dictation, PanelState &state, const AreaFactory &transcriptArea,
                  HistorySidebarEnvironment history, const Clock &clock, QWidget *parent = nullptr);

    SidebarSlot *sidebarSlot() const { return m_slot; }
    PanelHeader *header() const { return m_header; }
    QWidget *transcriptArea() const { return m_area; }
    QWidget *mainColumn() const { return m_column; }

private:
    SidebarSlot *m_slot;
    QWidget *m_column;
    PanelHeader *m_header;
    QWidget *m_area;
};

} // namespace quorvel::ui
