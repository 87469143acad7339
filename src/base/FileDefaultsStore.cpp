#include "base/FileDefaultsStore.h"

#include "BuildConfig.h"
#include "base/JsonFormat.h"
#include "base/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

namespace quorvel {

namespace {

// On disk every value is {"type": <kind>, "value": <value>}; integers are written as decimal text so
// that no 64-bit value passes through a double.
const QString typeKey = QStringLiteral("type");
const QString valueKey = QStringLiteral("value");

QJsonObject encode(const DefaultsValue &value)
{
    QJsonObject entry;
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, qint64>) {
                entry[typeKey] = QStringLiteral("integer");
                entry[valueKey] = QString::number(v);
            } else if constexpr (std::is_same_v<T, bool>) {
                entry[typeKey] = QStringLiteral("flag");
                entry[valueKey] = v;
            } else if constexpr (std::is_same_v<T, QString>) {
                entry[typeKey] = QStringLiteral("text");
                entry[valueKey] = v;
            } else if constexpr (std::is_same_v<T, QByteArray>) {
                entry[typeKey] = QStringLiteral("data");
                entry[valueKey] = QString::fromLatin1(v.toBase64());
            } else {
                QJsonObject dict;
                for (auto it = v.constBegin(); it != v.constEnd(); ++it)
                    dict[it.key()] = it.value();
                entry[typeKey] = QStringLiteral("textDictionary");
                entry[valueKey] = dict;
            }
        },
        value);
    return entry;
}

std::optional<DefaultsValue> decode(const QJsonValue &raw)
{
    if (!raw.isObject())
        return std::nullopt;
    const QJsonObject entry = raw.toObject();
    const QString type = entry.value(typeKey).toString();
    const QJsonValue v = entry.value(valueKey);
    if (type == u"integer" && v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        if (ok)
            return DefaultsValue{n};
    } else if (type == u"flag" && v.isBool()) {
        return DefaultsValue{v.toBool()};
    } else if (type == u"text" && v.isString()) {
        return DefaultsValue{v.toString()};
    } else if (type == u"data" && v.isString()) {
        auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return DefaultsValue{*decoded};
    } else if (type == u"textDictionary" && v.isObject()) {
        TextDictionary dict;
        const QJsonObject object = v.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            dict.insert(it.key(), it.value().toString());
        }
        return DefaultsValue{dict};
    }
    return std::nullopt;
}

QMap<QString, DefaultsValue> decodeAll(const QJsonObject &object)
{
    QMap<QString, DefaultsValue> values;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (auto value = decode(it.value()))
            values.insert(it.key(), *value);
    }
    return values;
}

} // namespace

FileDefaultsStore::FileDefaultsStore(QString filePath, FileLock::Timing lockTiming)
    : m_path(std::move(filePath)), m_lockTiming(lockTiming)
{
    QJsonObject object;
    QByteArray bytes;
    if (readFile(object, bytes) == ReadOutcome::read)
        m_values = decodeAll(object);
}

QString FileDefaultsStore::standardPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/Quorvel/") + QString::fromUtf8(build::bundleIdentifier) + QStringLiteral(".json");
}

FileDefaultsStore &FileDefaultsStore::standard()
{
    static FileDefaultsStore store(standardPath());
    return store;
}

FileDefaultsStore::ReadOutcome FileDefaultsStore::readFile(QJsonObject &object, QByteArray &bytes) const
{
    QFile file(m_path);
    if (!file.exists())
        return ReadOutcome::missing;
    if (!file.open(QIODevice::ReadOnly))
        return ReadOutcome::failed;
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadOutcome::failed;
    const QJsonDocument document = json::parseDocument(bytes);
    if (!document.isObject())
        return ReadOutcome::notAnObject;
    object = document.object();
    return ReadOutcome::read;
}

bool FileDefaultsStore::writePending()
{
    if (!makePrivateFolder(QFileInfo(m_path).absolutePath()))
        return false;
    const FileLock lock(lockPath(), m_lockTiming);
    if (!lock.isLocked())
        return false;
    QJsonObject object;
    QByteArray bytes;
    const ReadOutcome outcome = readFile(object, bytes);
    // Replacing a file that could not be read would lose whatever it holds.
    if (outcome == ReadOutcome::failed)
        return false;
    bool changed = false;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        if (it.value()) {
            object.insert(it.key(), encode(*it.value()));
            changed = true;
        } else if (object.contains(it.key())) {
            object.remove(it.key());
            changed = true;
        }
    }
    if (changed && outcome == ReadOutcome::notAnObject && !keepDamagedCopy(bytes))
        return false;
    if (changed && !replaceFile(object))
        return false;
    m_pending.clear();
    m_values = decodeAll(object);
    return true;
}

bool FileDefaultsStore::keepDamagedCopy(const QByteArray &bytes) const
{
    const QFileInfo info(m_path);
    const QDir folder = info.absoluteDir();
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString suffix = attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt);
        QFile copy(
            folder.filePath(info.completeBaseName() + QStringLiteral("-broken") + suffix + QStringLiteral(".json")));
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, privateFilePermissions)) {
            if (copy.exists())
                continue;
            return false;
        }
        if (copy.write(bytes) != bytes.size() || !copy.flush() || ::fsync(copy.handle()) != 0) {
            copy.remove();
            return false;
        }
        return true;
    }
    return false;
}

bool FileDefaultsStore::replaceFile(const QJsonObject &object) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || !restrictToOwner(file))
        return false;
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    // Durable before the call returns. QSaveFile syncs before its rename too, but ignores a failed
    // sync; this one is checked, so a write that never reached the disk is reported.
    if (::fsync(file.handle()) != 0)
        return false;
    return file.commit();
}

void FileDefaultsStore::write(const QString &key, const std::optional<DefaultsValue> &value)
{
    // A value the file already holds is not written again: the write would only cost a lock and a
    // sync. Only when nothing waits to reach the file, so a failed write still goes with this one.
    if (m_pending.isEmpty() && this->value(key) == value)
        return;
    m_pending.insert(key, value);
    m_lastWriteOk = writePending();
    if (m_lastWriteOk)
        return;
    if (value)
        m_values.insert(key, *value);
    else
        m_values.remove(key);
}

std::optional<DefaultsValue> FileDefaultsStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void FileDefaultsStore::setValue(const QString &key, const DefaultsValue &value)
{
    write(key, value);
}

void FileDefaultsStore::remove(const QString &key)
{
    write(key, std::nullopt);
}

} // namespace quorvel
