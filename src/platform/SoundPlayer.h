#pragma once

#include <QString>

namespace quorvel {

// Short sounds of the application by name: "Tink" (recording began), "Pop" (done), "Basso" (failed),
// "Bottle" (cancelled). Main thread.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // Plays the sound at once; an unknown name, or no output device, plays nothing and reports nothing.
    virtual void play(const QString &name) = 0;
};

} // namespace quorvel
