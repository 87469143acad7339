#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// The application whose window is active, as the per-application settings know it.
struct RunningApplication {
    std::optional<qint32> processID;
    // The class part of its window's WM_CLASS: the key of the per-application modes.
    std::optional<QString> appID;
    // A name to show the user.
    std::optional<QString> name;

    friend bool operator==(const RunningApplication &, const RunningApplication &) = default;
};

// Which application is in front. Main thread only.
class FrontmostApplication {
public:
    virtual ~FrontmostApplication() = default;

    // None when no window is active or the window system cannot tell.
    virtual std::optional<RunningApplication> current() const = 0;
};

} // namespace quorvel
