/*
 * Builds the history version a custom-mode rewrite produces: a fresh random identifier, the
 * clock's time, and the mode's current choice identifier and display name; the optional variant
 * yields none without a mode.
 */
#include "engine/session/CustomModeVersion.h"

#include "core/modes/ModeChoice.h"

#include <QUuid>

namespace quorvel {

Version customModeVersion(const CustomMode &mode, const QString &text, const Clock &clock)
{
    return Version{QUuid::createUuid(), clock.timestamp(), ModeChoice::custom(mode.id).id(), mode.displayName(), text};
}

std::optional<Version> customModeVersionIfPresent(const std::optional<CustomMode> &mode, const QString &text,
                                                  const Clock &clock)
{
    if (!mode)
        return std::nullopt;
    return customModeVersion(*mode, text, clock);
}

} // namespace quorvel
