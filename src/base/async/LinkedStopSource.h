#pragma once

#include <memory>
#include <stop_token>

namespace quorvel {

// A stop source of its own that also stops when a parent token does: a child operation can be
// cancelled alone (a race's loser, one job of a queue) and still ends with everything above it.
// Moving keeps the link; destroying it drops the link without requesting a stop.
class LinkedStopSource {
public:
    LinkedStopSource() = default;
    explicit LinkedStopSource(const std::stop_token &parent);
    // Stops with either parent.
    LinkedStopSource(const std::stop_token &parent, const std::stop_token &otherParent);

    std::stop_token token() const { return m_source.get_token(); }
    std::stop_source source() const { return m_source; }
    void requestStop() { m_source.request_stop(); }
    bool stopRequested() const { return m_source.stop_requested(); }

private:
    struct Forward {
        std::stop_source target;
        void operator()() { target.request_stop(); }
    };

    std::stop_source m_source;
    std::unique_ptr<std::stop_callback<Forward>> m_link;
    std::unique_ptr<std::stop_callback<Forward>> m_otherLink;
};

} // namespace quorvel
