/*
 * Implements the cancellation helpers: the fixed message of Cancelled, a stop check that throws
 * it, and two inspectors of a stored exception_ptr that rethrow it to test its type or read its
 * text.
 */
#include "base/async/Cancelled.h"

namespace quorvel {

const char *Cancelled::what() const noexcept
{
    return "Операция отменена";
}

void throwIfCancelled(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw Cancelled();
}

bool isCancellation(const std::exception_ptr &error)
{
    if (!error)
        return false;
    // Rethrowing is the only way to reach the dynamic type behind an exception_ptr; any error
    // other than Cancelled answers false.
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}

const char *describeError(const std::exception_ptr &error) noexcept
{
    if (!error)
        return "no error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace quorvel
