#include "base/FileDefaultsStore.h"

#include "BuildConfig.h"
#include "base/JsonFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <limits>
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

} // namespace

FileDefaultsStore::FileDefaultsStore(QString filePath) : m_path(std::move(filePath))
{
    load();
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

void FileDefaultsStore::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (auto value = decode(it.value()))
            m_values.insert(it.key(), *value);
    }
}

void FileDefaultsStore::save()
{
    QJsonObject object;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        object[it.key()] = encode(it.value());

    m_lastWriteOk = false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return;
    // Durable before the call returns. QSaveFile syncs before its rename too, but ignores a failed
    // sync; this one is checked, so a write that never reached the disk is reported.
    if (::fsync(file.handle()) != 0)
        return;
    m_lastWriteOk = file.commit();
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
    m_values.insert(key, value);
    save();
}

void FileDefaultsStore::remove(const QString &key)
{
    if (m_values.remove(key) > 0)
        save();
}

} // namespace quorvel
