#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

namespace quorvel {

using TextDictionary = QMap<QString, QString>;

// One stored value of the defaults store. The kinds never mix: an integer stays an integer, a text
// that looks like a number stays a text.
using DefaultsValue = std::variant<qint64, bool, QString, QByteArray, TextDictionary>;

// The application's small key-value settings store. Every read answers none when the key is absent or
// holds a value of another kind; a write is seen by every read at once (the file store takes it to its
// file soon after, see FileDefaultsStore).
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    virtual std::optional<DefaultsValue> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const DefaultsValue &value) = 0;
    virtual void remove(const QString &key) = 0;

    bool contains(const QString &key) const { return value(key).has_value(); }
    std::optional<qint64> integer(const QString &key) const { return get<qint64>(key); }
    std::optional<bool> flag(const QString &key) const { return get<bool>(key); }
    std::optional<QString> text(const QString &key) const { return get<QString>(key); }
    std::optional<QByteArray> data(const QString &key) const { return get<QByteArray>(key); }
    std::optional<TextDictionary> textDictionary(const QString &key) const { return get<TextDictionary>(key); }

private:
    template <typename T> std::optional<T> get(const QString &key) const
    {
        const auto stored = value(key);
        if (!stored)
            return std::nullopt;
        if (const T *typed = std::get_if<T>(&*stored))
            return *typed;
        return std::nullopt;
    }
};

// Keeps everything in memory; for tests and for a process that must not touch the disk.
class MemoryDefaultsStore final : public DefaultsStore {
public:
    std::optional<DefaultsValue> value(const QString &key) const override;
    void setValue(const QString &key, const DefaultsValue &value) override;
    void remove(const QString &key) override;

private:
    QMap<QString, DefaultsValue> m_values;
};

} // namespace quorvel
