#pragma once

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvel::detail {

// What a void task "returns", so that results of any task fit in a value.
template <typename T> using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// The end of an operation: nothing yet, a value, or an error.
template <typename T> class Outcome {
public:
    bool isSet() const { return m_state.index() != 0; }
    bool isError() const { return m_state.index() == 2; }

    std::exception_ptr error() const { return isError() ? std::get<2>(m_state) : nullptr; }

    void setValue(Stored<T> value) { m_state.template emplace<1>(std::move(value)); }
    void setError(std::exception_ptr error) { m_state.template emplace<2>(std::move(error)); }

    // The value (copied, so that several awaiters each get one), or the error rethrown.
    T get() const
    {
        if (isError())
            std::rethrow_exception(std::get<2>(m_state));
        if constexpr (!std::is_void_v<T>)
            return std::get<1>(m_state);
    }

private:
    std::variant<std::monostate, Stored<T>, std::exception_ptr> m_state;
};

} // namespace quorvel::detail
