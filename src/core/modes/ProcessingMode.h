#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace quorvel {

// One of the four built-in ways the backend can rewrite a dictated text. The order of the cases is the
// order of every list and menu of modes and of the digit keys 1 to 4.
class ProcessingMode {
public:
    enum Value { asIs, cleanup, prompt, postirony };

    constexpr ProcessingMode(Value value) : m_value(value) {}

    static constexpr std::array<Value, 4> allCases() { return {asIs, cleanup, prompt, postirony}; }
    // An exact, case-sensitive match of a raw value; any other text gives none.
    static std::optional<ProcessingMode> fromRawValue(QStringView raw);

    constexpr Value value() const { return m_value; }
    // The identifier of the mode, and its form wherever it is stored.
    QString rawValue() const;
    QString title() const;
    QString summary() const;

    friend constexpr bool operator==(ProcessingMode a, ProcessingMode b) { return a.m_value == b.m_value; }

private:
    Value m_value;
};

inline size_t qHash(ProcessingMode mode, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(mode.value()), seed);
}

} // namespace quorvel
