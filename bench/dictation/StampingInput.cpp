/*
 * Passes each tap on to the wrapped input and marks pastePosted only when that input reports the
 * keystroke as posted.
 */
#include "StampingInput.h"

StampingInput::StampingInput(std::shared_ptr<quorvel::SyntheticInput> input, std::shared_ptr<DictationStamps> stamps)
    : m_input(std::move(input)), m_stamps(std::move(stamps))
{
}

bool StampingInput::tapKey(quint32 keyCode, quint32 carbonModifiers)
{
    const bool posted = m_input->tapKey(keyCode, carbonModifiers);
    if (posted)
        DictationStamps::mark(m_stamps->pastePosted);
    return posted;
}
