#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

namespace quorvel {

// A callback that holds its target weakly: once the target is gone, calling it does nothing
// (and a callback with a result returns a default-constructed one).
template <typename Target, typename F>
auto weakCallback(Target *target, F f) requires std::is_base_of_v<QObject, Target>
{
    return [guard = QPointer<Target>(target), f = std::move(f)](auto &&...args) {
        using R = std::invoke_result_t<F, Target *, decltype(args)...>;
        if (!guard) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return std::invoke(f, guard.data(), std::forward<decltype(args)>(args)...);
    };
}

template <typename Target, typename F> auto weakCallback(const std::shared_ptr<Target> &target, F f)
{
    return [weak = std::weak_ptr<Target>(target), f = std::move(f)](auto &&...args) {
        using R = std::invoke_result_t<F, Target *, decltype(args)...>;
        const std::shared_ptr<Target> strong = weak.lock();
        if (!strong) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return std::invoke(f, strong.get(), std::forward<decltype(args)>(args)...);
    };
}

} // namespace quorvel
