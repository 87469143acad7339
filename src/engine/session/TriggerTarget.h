#pragma once

#include "engine/session/DictationTypes.h"

namespace quorvel {

// What the trigger router may do with the dictation: the dictation controller implements it; the
// router's tests put a recording fake in its place.
class TriggerTarget {
public:
    virtual ~TriggerTarget() = default;

    virtual bool isBusy() const = 0;
    virtual DictationKind kind() const = 0;
    virtual void start(DictationKind kind) = 0;
    virtual void resolveKind(DictationKind kind) = 0;
    virtual void toggle() = 0;
    // Finishes the running recording normally, when there is one.
    virtual void stopSession() = 0;
};

} // namespace quorvel
