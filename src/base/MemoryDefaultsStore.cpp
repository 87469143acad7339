/*
 * Keeps the defaults in memory only, in m_values: setValue replaces any earlier value of the key,
 * and removing an absent key does nothing.
 */
#include "base/DefaultsStore.h"

namespace quorvel {

std::optional<DefaultsValue> MemoryDefaultsStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryDefaultsStore::setValue(const QString &key, const DefaultsValue &value)
{
    m_values.insert(key, value);
}

void MemoryDefaultsStore::remove(const QString &key)
{
    m_values.remove(key);
}

} // namespace quorvel
