#pragma once

#include "base/DefaultsStore.h"

#include <QList>

#include <optional>

namespace quorvel::test {

// A defaults store in memory that remembers every write, so tests can tell what was written and when.
class RecordingDefaultsStore final : public DefaultsStore {
public:
    struct Write {
        QString key;
        std::optional<DefaultsValue> value; // none: the key was removed

        friend bool operator==(const Write &, const Write &) = default;
    };

    std::optional<DefaultsValue> value(const QString &key) const override { return m_memory.value(key); }
    void setValue(const QString &key, const DefaultsValue &value) override
    {
        m_writes.append({key, value});
        m_memory.setValue(key, value);
    }
    void remove(const QString &key) override
    {
        m_writes.append({key, std::nullopt});
        m_memory.remove(key);
    }

    // Sets a value without recording it: what was stored before the code under test ran.
    void preset(const QString &key, const DefaultsValue &value) { m_memory.setValue(key, value); }

    const QList<Write> &writes() const { return m_writes; }
    QStringList writtenKeys() const
    {
        QStringList keys;
        for (const Write &write : m_writes)
            keys << write.key;
        return keys;
    }
    void forgetWrites() { m_writes.clear(); }

private:
    MemoryDefaultsStore m_memory;
    QList<Write> m_writes;
};

} // namespace quorvel::test
