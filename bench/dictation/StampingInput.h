/*
 * Declares a SyntheticInput that wraps another and shares the dictation stamps. Availability and
 * held modifiers pass straight through; only tapKey adds a mark.
 */
#pragma once

#include "DictationStamps.h"

#include "platform/SyntheticInput.h"

#include <memory>

// The window system's synthetic input, noting when a keystroke has been posted.
class StampingInput final : public quorvel::SyntheticInput {
public:
    // The stamps are the same object that DictationWorld and its other wrappers mark.
    StampingInput(std::shared_ptr<quorvel::SyntheticInput> input, std::shared_ptr<DictationStamps> stamps);

    bool isAvailable() const override { return m_input->isAvailable(); }
    bool modifiersHeld() const override { return m_input->modifiersHeld(); }
    bool tapKey(quint32 keyCode, quint32 carbonModifiers) override;

private:
    std::shared_ptr<quorvel::SyntheticInput> m_input;
    std::shared_ptr<DictationStamps> m_stamps;
};
