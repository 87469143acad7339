#include "core/history/HistoryStore.h"

#include "base/Localization.h"
#include "core/history/HistoryCodec.h"

#include <QDir>
#include <QStandardPaths>

#include <cmath>

namespace quorvel {

HistoryStore::HistoryStore(const std::optional<QString> &folder, const Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock)
{
    if (folder) {
        m_file.emplace(*folder);
        load();
    }
}

QString HistoryStore::standardFolder(bool developmentBuild)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(developmentBuild ? QStringLiteral("Quorvel Dev") : QStringLiteral("Quorvel"));
}

std::optional<QString> HistoryStore::fileURL() const
{
    if (!m_file)
        return std::nullopt;
    return m_file->path();
}

Transcript *HistoryStore::find(const QUuid &transcriptID)
{
    for (Transcript &transcript : m_items) {
        if (transcript.id == transcriptID)
            return &transcript;
    }
    return nullptr;
}

Transcript HistoryStore::add(const QString &text, std::optional<double> duration, bool cancelled)
{
    // JSON has no form for infinity or NaN; keeping one would make every later save fail.
    if (duration && !std::isfinite(*duration))
        duration.reset();
    Transcript transcript{QUuid::createUuid(), m_clock.timestamp(), text, duration, {}, std::nullopt, cancelled};
    m_items.prepend(transcript);
    if (m_items.size() > maximumCount)
        m_items.erase(m_items.begin() + maximumCount, m_items.end());
    save();
    emit itemsChanged();
    return transcript;
}

std::optional<Transcript> HistoryStore::addVersion(const Version &version, const QUuid &transcriptID)
{
    Transcript *transcript = find(transcriptID);
    if (!transcript)
        return std::nullopt;
    transcript->versions.append(version);
    transcript->selectedVersionID = version.id;
    const Transcript updated = *transcript;
    save();
    emit itemsChanged();
    return updated;
}

std::optional<Transcript> HistoryStore::selectVersion(const std::optional<QUuid> &versionID, const QUuid &transcriptID)
{
    Transcript *transcript = find(transcriptID);
    if (!transcript)
        return std::nullopt;
    const bool changed = transcript->selectedVersionID != versionID;
    transcript->selectedVersionID = versionID;
    const Transcript updated = *transcript;
    save();
    if (changed)
        emit itemsChanged();
    return updated;
}

void HistoryStore::deleteTranscript(const QUuid &transcriptID)
{
    const qsizetype removed =
        m_items.removeIf([&](const Transcript &transcript) { return transcript.id == transcriptID; });
    save();
    if (removed > 0)
        emit itemsChanged();
}

void HistoryStore::load()
{
    const HistoryFile::ReadResult contents = m_file->read();
    switch (contents.status) {
    case HistoryFile::ReadStatus::missing:
        return;
    case HistoryFile::ReadStatus::failed:
        m_fileProblem = Problem::unreadable(contents.error);
        m_problem = m_fileProblem;
        m_fileHoldsUnreadRecords = true;
        return;
    case HistoryFile::ReadStatus::read:
        break;
    }

    DecodedHistory decoded = decodeHistory(contents.bytes);
    m_items = std::move(decoded.items);
    if (!decoded.damaged)
        return;
    const HistoryFile::BackupResult backup =
        m_file->backup(contents.bytes, m_clock.now(), HistoryFile::TakenName::fail);
    if (backup.name) {
        m_fileProblem = Problem::partlyRead(*backup.name);
    } else {
        m_fileProblem = Problem::backupFailed(backup.error);
        m_fileHoldsUnreadRecords = true;
    }
    m_problem = m_fileProblem;
}

void HistoryStore::save()
{
    if (!m_file)
        return;
    if (m_fileHoldsUnreadRecords && !preserveUnreadRecords())
        return;
    const std::optional<QByteArray> bytes = m_encoder.encode(m_items);
    if (!bytes) {
        setProblem(Problem::saveFailed(localized(u"в истории есть дата, которую нельзя записать")));
        return;
    }
    if (const std::optional<QString> error = m_file->write(*bytes)) {
        setProblem(Problem::saveFailed(*error));
        return;
    }
    if (m_problem && m_problem->kind() == Problem::Kind::saveFailed)
        setProblem(m_fileProblem);
}

// Before the first overwrite of a file that was not read whole (unreadable, or damaged without a
// backup), its bytes go to a backup under a free name. Until that works the file is not touched.
bool HistoryStore::preserveUnreadRecords()
{
    const HistoryFile::ReadResult contents = m_file->read();
    if (contents.status == HistoryFile::ReadStatus::failed) {
        setProblem(Problem::saveFailed(localized(u"прежний файл не удалось скопировать (%@)", contents.error)));
        return false;
    }
    if (contents.status == HistoryFile::ReadStatus::read) {
        const HistoryFile::BackupResult backup =
            m_file->backup(contents.bytes, m_clock.now(), HistoryFile::TakenName::tryNext);
        if (!backup.name) {
            setProblem(Problem::saveFailed(localized(u"прежний файл не удалось скопировать (%@)", backup.error)));
            return false;
        }
        m_fileProblem = Problem::partlyRead(*backup.name);
        setProblem(m_fileProblem);
    }
    m_fileHoldsUnreadRecords = false;
    return true;
}

void HistoryStore::setProblem(const std::optional<Problem> &problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

} // namespace quorvel
