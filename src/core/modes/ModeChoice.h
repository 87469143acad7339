#pragma once

#include "core/modes/ProcessingMode.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <variant>

namespace quorvel {

// The mode chosen for a dictation, an application or a rewrite: a built-in mode or a custom mode's
// identifier. It is always stored in its string form (`id()`), never as JSON.
class ModeChoice {
public:
    static ModeChoice builtIn(ProcessingMode mode) { return ModeChoice(mode); }
    static ModeChoice custom(const QUuid &modeID) { return ModeChoice(modeID); }
    // builtIn(asIs): the choice wherever a stored one is missing, unreadable or names a deleted mode.
    static const ModeChoice &defaultMode();

    // Reads the string form: a built-in raw value, or "custom:" and a UUID in either letter case.
    static std::optional<ModeChoice> fromId(QStringView id);

    // The raw value of a built-in mode, or "custom:" followed by the upper-case UUID.
    QString id() const;

    bool isBuiltIn() const { return std::holds_alternative<ProcessingMode>(m_value); }
    std::optional<ProcessingMode> builtInMode() const;
    std::optional<QUuid> customID() const;

    friend bool operator==(const ModeChoice &, const ModeChoice &) = default;

private:
    explicit ModeChoice(ProcessingMode mode) : m_value(mode) {}
    explicit ModeChoice(const QUuid &id) : m_value(id) {}

    std::variant<ProcessingMode, QUuid> m_value;
};

size_t qHash(const ModeChoice &choice, size_t seed = 0) noexcept;

} // namespace quorvel

template <> struct std::hash<quorvel::ModeChoice> {
    size_t operator()(const quorvel::ModeChoice &choice) const noexcept { return quorvel::qHash(choice); }
};
