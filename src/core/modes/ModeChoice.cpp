/*
 * Converts mode choices to and from their stored string form. A built-in mode is stored as its raw
 * value, and a custom mode as "custom:" plus its UUID. Hashing mixes in a tag that separates the
 * two kinds.
 */
#include "core/modes/ModeChoice.h"

#include "base/JsonFormat.h"

namespace quorvel {

namespace {
const QString customPrefix = QStringLiteral("custom:");
}

const ModeChoice &ModeChoice::defaultMode()
{
    static const ModeChoice choice = builtIn(ProcessingMode::asIs);
    return choice;
}

std::optional<ModeChoice> ModeChoice::fromId(QStringView id)
{
    // Raw values are tried first, so text equal to a built-in raw value always parses as that
    // built-in mode.
    if (const auto mode = ProcessingMode::fromRawValue(id))
        return builtIn(*mode);
    if (!id.startsWith(customPrefix))
        return std::nullopt;
    // Only the text after the prefix is parsed. An unreadable UUID gives none, not a default
    // choice.
    if (const auto uuid = json::parseUuid(id.mid(customPrefix.size())))
        return custom(*uuid);
    return std::nullopt;
}

QString ModeChoice::id() const
{
    if (const auto *mode = std::get_if<ProcessingMode>(&m_value))
        return mode->rawValue();
    // The variant has only two alternatives, so when it does not hold a mode it holds the QUuid.
    return customPrefix + json::uuidString(std::get<QUuid>(m_value));
}

std::optional<ProcessingMode> ModeChoice::builtInMode() const
{
    if (const auto *mode = std::get_if<ProcessingMode>(&m_value))
        return *mode;
    return std::nullopt;
}

std::optional<QUuid> ModeChoice::customID() const
{
    if (const auto *uuid = std::get_if<QUuid>(&m_value))
        return *uuid;
    return std::nullopt;
}

size_t qHash(const ModeChoice &choice, size_t seed) noexcept
{
    // The discriminator first, so a built-in and a custom choice never collide by payload alone.
    if (const auto mode = choice.builtInMode())
        return qHashMulti(seed, 0, mode->rawValue());
    // The choice is not built-in here, so customID always has a value.
    return qHashMulti(seed, 1, *choice.customID());
}

} // namespace quorvel
