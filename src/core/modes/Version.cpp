#include "core/modes/Version.h"

#include "base/Localization.h"
#include "core/modes/ProcessingMode.h"

namespace quorvel {

QString Version::label() const
{
    if (modeID) {
        if (const auto mode = ProcessingMode::fromRawValue(*modeID))
            return mode->title();
    }
    // A custom rewrite keeps the name its mode had when it was made.
    if (modeName)
        return *modeName;
    if (modeID)
        return *modeID;
    return localized(u"Правка");
}

} // namespace quorvel
