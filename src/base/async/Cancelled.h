#pragma once

#include <exception>
#include <stop_token>

namespace quorvel {

// Cancellation is cooperative: a task gets a std::stop_token, and every wait of the async kit that
// is given that token ends, when stop is requested, by throwing Cancelled out of its co_await.
// Whoever asked for the stop expects it, so callers end on it silently:
//
//     try { ... co_await something(stop); ... } catch (const Cancelled &) { co_return; }
//
// It is not a user-facing failure; its text is only for logs.
class Cancelled : public std::exception {
public:
    const char *what() const noexcept override;
};

// Throws Cancelled when stop has been requested; for loops that check between steps.
void throwIfCancelled(const std::stop_token &stop);

// Whether a stored error is a cancellation (top-level catch blocks log everything else).
bool isCancellation(const std::exception_ptr &error);

// A short text for a stored error, for logs: what() of a std::exception, a fixed text otherwise.
const char *describeError(const std::exception_ptr &error) noexcept;

} // namespace quorvel
