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
#include <QThread>
#include <QtDebug>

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

FileDefaultsStore::~FileDefaultsStore()
{
    if (!waitForWrites())
        qWarning("Settings: %s still being written at exit", qPrintable(m_path));
    stopWorker();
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

FileDefaultsStore::Outcome FileDefaultsStore::writeChanges(const Changes &changes) const
{
    if (!makePrivateFolder(QFileInfo(m_path).absolutePath()))
        return {};
    const FileLock lock(lockPath(), m_lockTiming);
    if (!lock.isLocked())
        return {};
    QJsonObject object;
    QByteArray bytes;
    const ReadOutcome outcome = readFile(object, bytes);
    // Replacing a file that could not be read would lose whatever it holds.
    if (outcome == ReadOutcome::failed)
        return {};
    bool changed = false;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (it.value()) {
            object.insert(it.key(), encode(*it.value()));
            changed = true;
        } else if (object.contains(it.key())) {
            object.remove(it.key());
            changed = true;
        }
    }
    if (changed && outcome == ReadOutcome::notAnObject && !keepDamagedCopy(bytes))
        return {};
    if (changed && !replaceFile(object))
        return {};
    return {true, decodeAll(object)};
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
    // On the disk before the batch ends. QSaveFile syncs before its rename too, but ignores a failed
    // sync; this one is checked, so a write that never reached the disk is reported.
    if (::fsync(file.handle()) != 0)
        return false;
    return file.commit();
}

void FileDefaultsStore::change(const QString &key, const std::optional<DefaultsValue> &value)
{
    // A batch that ended while no event loop ran (a thread of a test, the end of the program) is taken
    // here.
    collect();
    // A value the store already holds is not written again: the write would only cost a lock and a
    // sync. Only when nothing waits to reach the file, so what a failed batch kept goes with this one.
    if (m_pending.isEmpty() && this->value(key) == value)
        return;
    if (value)
        m_values.insert(key, *value);
    else
        m_values.remove(key);
    m_pending.insert(key, value);
    startBatch();
}

void FileDefaultsStore::startBatch()
{
    if (m_batch.valid() || m_pending.isEmpty())
        return;
    if (!m_worker)
        startWorker();
    m_writing = std::exchange(m_pending, {});
    m_job = std::packaged_task<Outcome()>([this, changes = m_writing] { return writeChanges(changes); });
    m_batch = m_job.get_future();
    m_jobReady.release();
}

void FileDefaultsStore::collect()
{
    if (!m_batch.valid() || m_batch.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    Outcome outcome = m_batch.get();
    m_lastWriteOk = outcome.written;
    const bool changedMeanwhile = !m_pending.isEmpty();
    if (outcome.written) {
        // The file as it was read and written, under the changes made here since.
        m_values = std::move(outcome.values);
        for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
            if (it.value())
                m_values.insert(it.key(), *it.value());
            else
                m_values.remove(it.key());
        }
    } else {
        // Kept for the next batch, unless a later change of the same key supersedes it.
        for (auto it = m_writing.constBegin(); it != m_writing.constEnd(); ++it) {
            if (!m_pending.contains(it.key()))
                m_pending.insert(it.key(), it.value());
        }
    }
    m_writing.clear();
    if (changedMeanwhile)
        startBatch();
}

bool FileDefaultsStore::waitForWrites(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool retried = false;
    for (;;) {
        if (m_batch.valid()) {
            if (m_batch.wait_until(deadline) != std::future_status::ready)
                return false;
            collect();
            continue;
        }
        // What a failed batch kept gets one more try; a batch that fails again keeps it in memory.
        if (m_pending.isEmpty() || retried)
            return true;
        retried = true;
        startBatch();
    }
}

void FileDefaultsStore::startWorker()
{
    m_home = std::make_unique<QObject>();
    m_worker.reset(QThread::create([this] {
        for (;;) {
            m_jobReady.acquire();
            if (!m_job.valid()) {
                if (m_stopping)
                    return;
                continue;
            }
            std::packaged_task<Outcome()> job = std::move(m_job);
            job();
            // Runs on the writing thread's next turn; dropped with m_home, which outlives this thread.
            QMetaObject::invokeMethod(
                m_home.get(), [this] { collect(); }, Qt::QueuedConnection);
        }
    }));
    m_worker->setObjectName(QStringLiteral("Quorvel.settings"));
    m_worker->start();
}

void FileDefaultsStore::stopWorker()
{
    if (!m_worker)
        return;
    m_stopping = true;
    m_jobReady.release();
    // A batch still under way (the wait for it ran out) ends first: the lock's limit bounds it.
    m_worker->wait();
    m_worker.reset();
    m_home.reset();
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
    change(key, value);
}

void FileDefaultsStore::remove(const QString &key)
{
    change(key, std::nullopt);
}

} // namespace quorvel
