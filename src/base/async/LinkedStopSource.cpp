#include "base/async/LinkedStopSource.h"

namespace quorvel {

LinkedStopSource::LinkedStopSource(const std::stop_token &parent)
{
    // A parent that is already stopped stops the child right here.
    if (parent.stop_possible())
        m_link = std::make_unique<std::stop_callback<Forward>>(parent, Forward{m_source});
}

LinkedStopSource::LinkedStopSource(const std::stop_token &parent, const std::stop_token &otherParent)
    : LinkedStopSource(parent)
{
    if (otherParent.stop_possible())
        m_otherLink = std::make_unique<std::stop_callback<Forward>>(otherParent, Forward{m_source});
}

} // namespace quorvel
