#pragma once

#include <functional>

namespace quorvel {

// A spare mouse button that acts as the dictation trigger. Buttons are numbered as the settings keep
// them: 2 the middle button (the wheel), 3 the side button "back", 4 the side button "forward"; the
// backend maps them to its own numbers by meaning.
class MouseTrigger {
public:
    // Called on the main thread, synchronously, once for each press and once for each release of the
    // chosen button.
    struct Handlers {
        std::function<void()> press;
        std::function<void()> release;
    };

    virtual ~MouseTrigger() = default;

    // Takes the button for this process, giving back the one taken before: every call installs anew.
    // While it is taken, its press, its release and the pointer's moves in between reach no other
    // application; other buttons pass untouched. False, with nothing taken and nothing reported, when
    // the system refuses: another client holds the button, the number names no extra button, or
    // there is no window system.
    virtual bool start(int button) = 0;
    // Gives the button back; nothing when none is taken. A press not yet released then gets no release.
    virtual void stop() = 0;
    virtual void setHandlers(Handlers handlers) = 0;
};

} // namespace quorvel
