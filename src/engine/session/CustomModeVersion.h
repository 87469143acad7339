#pragma once

#include "base/Clock.h"
#include "core/modes/CustomMode.h"
#include "core/modes/Version.h"

#include <QString>

#include <optional>

namespace quorvel {

// The version a rewrite in a custom mode makes: the mode's choice and its name as they stand now.
Version customModeVersion(const CustomMode &mode, const QString &text, const Clock &clock = Clock::system());
// None without a mode.
std::optional<Version> customModeVersionIfPresent(const std::optional<CustomMode> &mode, const QString &text,
                                                  const Clock &clock = Clock::system());

} // namespace quorvel
