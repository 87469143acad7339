#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quorvel {

// The window the user works in, as the window manager reports it.
class ActiveWindow {
public:
    virtual ~ActiveWindow() = default;

    // The process that owns the active window; none when there is no active window or it does not
    // say which process it belongs to.
    virtual std::optional<qint32> processIdentifier() const = 0;
    // The class part of the active window's WM_CLASS ("XTerm", "firefox"); empty when unknown.
    virtual QString applicationClass() const = 0;
};

} // namespace quorvel
