#pragma once

#include "base/DefaultsStore.h"

#include <QMap>
#include <QString>

namespace quorvel {

// The live defaults store: one JSON file (by default ~/.config/Quorvel/<bundle id>.json) holding every
// value with its kind. Each write replaces the file atomically and syncs it before returning.
// A damaged or unreadable file never stops the application: what cannot be read counts as absent,
// and the next write starts from what could be read.
class FileDefaultsStore final : public DefaultsStore {
public:
    explicit FileDefaultsStore(QString filePath);

    // ~/.config/Quorvel/<bundle identifier>.json
    static QString standardPath();
    // The process-wide store at standardPath(), created on first use. Only the main thread writes it.
    static FileDefaultsStore &standard();

    std::optional<DefaultsValue> value(const QString &key) const override;
    void setValue(const QString &key, const DefaultsValue &value) override;
    void remove(const QString &key) override;

    QString filePath() const { return m_path; }
    // Whether the last write reached the disk; a failed write keeps the value in memory.
    bool lastWriteSucceeded() const { return m_lastWriteOk; }

private:
    void load();
    void save();

    QString m_path;
    QMap<QString, DefaultsValue> m_values;
    bool m_lastWriteOk = true;
};

} // namespace quorvel
