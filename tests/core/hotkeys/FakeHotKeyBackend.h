#pragma once

#include "platform/HotKeyBackend.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::test {

// Records every call as text ("register 1 15/2048", "unregister 1") and refuses the combinations in
// `refused`; `fire` plays the window system delivering an event.
class FakeHotKeyBackend final : public HotKeyBackend {
public:
    std::vector<std::string> calls;
    std::set<std::pair<quint32, quint32>> refused;
    EventHandler handler;

    bool registerHotKey(quint32 identifier, quint32 keyCode, quint32 modifiers) override
    {
        calls.push_back("register " + std::to_string(identifier) + " " + std::to_string(keyCode) + "/" +
                        std::to_string(modifiers));
        return refused.count({keyCode, modifiers}) == 0;
    }
    void unregisterHotKey(quint32 identifier) override { calls.push_back("unregister " + std::to_string(identifier)); }
    void setEventHandler(EventHandler h) override { handler = std::move(h); }

    void fire(quint32 identifier, bool pressed)
    {
        if (handler)
            handler(identifier, pressed);
    }
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }
};

} // namespace quorvel::test
