#include "ui/transcript/TranscriptArea.h"

#include "engine/session/DictationController.h"
#include "ui/controls/PanelState.h"

namespace quorvel::ui {

TranscriptArea::TranscriptArea(DictationController &dictation, PanelState &state, QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state)
{
}

TranscriptArea::~TranscriptArea() = default;

} // namespace quorvel::ui
