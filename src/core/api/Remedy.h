#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorvel {

// The action an error message may offer beside it.
class Remedy {
public:
    enum Value { update, openAccount };

    constexpr Remedy(Value value) : m_value(value) {}

    constexpr Value value() const { return m_value; }
    // The button title: "Обновить", "Открыть личный кабинет".
    QString title() const;
    // The remedy of a server error code: "update_required" -> update, "email_not_verified" ->
    // openAccount, every other code none.
    static std::optional<Remedy> forCode(QStringView serverCode);

    friend constexpr bool operator==(Remedy a, Remedy b) { return a.m_value == b.m_value; }

private:
    Value m_value;
};

inline size_t qHash(Remedy remedy, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(remedy.value()), seed);
}

} // namespace quorvel
