/*
 * Lays out the dictation face as a zero-margin row: the sidebar slot at its own width, then a main
 * column that takes all spare width. The column stacks the header, a horizontal hairline and the
 * transcript area, which takes all spare height. The transcript area comes from the given factory,
 * or a default TranscriptArea when the factory is empty.
 */
#include "ui/panel/DictationFace.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/panel/Hairline.h"
#include "ui/panel/PanelHeader.h"
#include "ui/panel/SidebarSlot.h"
#include "ui/transcript/TranscriptArea.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel::ui {

// The children are made unparented in the initializer list; adding them to the layouts below makes
// them children of this widget.
DictationFace::DictationFace(DictationController &dictation, PanelState &state, const AreaFactory &transcriptArea,
                             HistorySidebarEnvironment history, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_slot(new SidebarSlot(dictation, state, std::move(history))), m_column(new QWidget),
      m_header(new PanelHeader(dictation, state, clock)),
      m_area(transcriptArea ? transcriptArea(dictation, state) : new TranscriptArea(dictation, state))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_slot);

    // The minimum width keeps the main column from being squeezed away when the sidebar is open.
    m_column->setMinimumWidth(layout::mainColumnMinWidth);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(new Hairline(Qt::Horizontal));
    column->addWidget(m_area, 1);
    row->addWidget(m_column, 1);
}

} // namespace quorvel::ui
