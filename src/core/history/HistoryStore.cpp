#include "core/history/HistoryStore.h"

#include "base/Localization.h"
#include "core/history/HistoryCodec.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>

#include <cmath>

namespace quorvel {

namespace {

// The journal's line for a record as it is now; none when the record cannot be encoded (its save
// then reports the problem).
QByteArray putLine(const Transcript &transcript)
{
    const std::optional<QByteArray> record = encodeTranscript(transcript);
    return record ? HistoryJournal::putLine(*record) : QByteArray();
}

} // namespace

HistoryStore::HistoryStore(const std::optional<QString> &folder, const Clock &clock, QObject *parent)
    : HistoryStore(folder, clock, std::make_unique<InlineSaveQueue>(), parent)
{
}

HistoryStore::HistoryStore(const std::optional<QString> &folder, const Clock &clock,
                           std::unique_ptr<HistorySaveQueue> saves, QObject *parent)
    : QObject(parent), m_clock(clock), m_saves(std::move(saves))
{
    if (folder) {
        m_file.emplace(*folder);
        m_journal.emplace(*folder);
        load();
    }
}

// The save queue lets the saves it holds run to their end (they work on copies); their reports back are
// dropped with it.
HistoryStore::~HistoryStore() = default;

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
    save(putLine(transcript));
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
    save(putLine(updated));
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
    save(putLine(updated));
    if (changed)
        emit itemsChanged();
    return updated;
}

void HistoryStore::deleteTranscript(const QUuid &transcriptID)
{
    const qsizetype removed =
        m_items.removeIf([&](const Transcript &transcript) { return transcript.id == transcriptID; });
    save(HistoryJournal::deleteLine(transcriptID));
    if (removed > 0)
        emit itemsChanged();
}

void HistoryStore::load()
{
    loadFile();
    // Changes that a crash or a power loss kept from reaching the file are in the journal. Folded in,
    // they are saved at once, which also empties the journal.
    const QByteArray journal = m_journal->load();
    if (journal.isEmpty())
        return;
    HistoryJournal::fold(m_items, journal, maximumCount);
    save({});
}

void HistoryStore::loadFile()
{
    const HistoryFile::ReadResult contents = m_file->read();
    switch (contents.status) {
    case HistoryFile::ReadStatus::missing:
        return;
    case HistoryFile::ReadStatus::failed:
        m_fileProblem = Problem::unreadable(contents.error);
        m_problem = m_fileProblem;
        m_unreadRecords->store(true);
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
        m_unreadRecords->store(true);
    }
    m_problem = m_fileProblem;
}

void HistoryStore::save(const QByteArray &journalLine)
{
    if (!m_file)
        return;
    // The change reaches the kernel now; the durable save follows off this thread.
    // Should the append fail, the save below still writes the change; only a crash before it ends
    // would lose it. The save reports its own trouble to the user.
    if (!journalLine.isEmpty()) {
        if (const std::optional<QString> error = m_journal->append(journalLine))
            qWarning("History: a change could not be added to the journal: %s", qUtf8Printable(*error));
    }
    const std::optional<QByteArray> bytes = m_encoder.encode(m_items);
    if (!bytes) {
        setProblem(Problem::saveFailed(localized(u"в истории есть дата, которую нельзя записать")));
        return;
    }
    const quint64 generation = m_latestSave->load() + 1;
    m_latestSave->store(generation);
    ++m_savesRunning;
    auto outcome = std::make_shared<SaveOutcome>();
    m_saves->post([file = *m_file, bytes = *bytes, generation, latest = m_latestSave, unread = m_unreadRecords,
                   now = m_clock.now(),
                   outcome] { *outcome = writeFile(file, bytes, generation, *latest, *unread, now); },
                  [self = QPointer<HistoryStore>(this), generation, outcome] {
                      if (self)
                          self->saveEnded(generation, *outcome);
                  });
}

// Before the first overwrite of a file that was not read whole (unreadable, or damaged without a
// backup), its bytes go to a backup under a free name. Until that works the file is not touched.
HistoryStore::SaveOutcome HistoryStore::writeFile(const HistoryFile &file, const QByteArray &bytes, quint64 generation,
                                                  const std::atomic<quint64> &latest, std::atomic<bool> &unreadRecords,
                                                  const QDateTime &now)
{
    SaveOutcome outcome;
    // The newer save writes everything this one holds, and more.
    if (generation < latest.load()) {
        outcome.superseded = true;
        return outcome;
    }
    if (unreadRecords.load()) {
        const HistoryFile::ReadResult contents = file.read();
        if (contents.status == HistoryFile::ReadStatus::failed) {
            outcome.failure = SaveOutcome::Failure::copy;
            outcome.reason = contents.error;
            return outcome;
        }
        if (contents.status == HistoryFile::ReadStatus::read) {
            const HistoryFile::BackupResult backup = file.backup(contents.bytes, now, HistoryFile::TakenName::tryNext);
            if (!backup.name) {
                outcome.failure = SaveOutcome::Failure::copy;
                outcome.reason = backup.error;
                return outcome;
            }
            outcome.backupName = backup.name;
        }
        unreadRecords.store(false);
    }
    if (const std::optional<QString> error = file.write(bytes)) {
        outcome.failure = SaveOutcome::Failure::write;
        outcome.reason = *error;
    }
    return outcome;
}

void HistoryStore::saveEnded(quint64 generation, const SaveOutcome &outcome)
{
    --m_savesRunning;
    if (outcome.superseded)
        return;
    if (outcome.backupName) {
        m_fileProblem = Problem::partlyRead(*outcome.backupName);
        setProblem(m_fileProblem);
    }
    switch (outcome.failure) {
    case SaveOutcome::Failure::copy:
        setProblem(Problem::saveFailed(localized(u"прежний файл не удалось скопировать (%@)", outcome.reason)));
        return;
    case SaveOutcome::Failure::write:
        setProblem(Problem::saveFailed(outcome.reason));
        return;
    case SaveOutcome::Failure::none:
        break;
    }
    if (m_problem && m_problem->kind() == Problem::Kind::saveFailed)
        setProblem(m_fileProblem);
    // The file on disk holds every change made so far only when no newer save was handed out since.
    if (generation == m_latestSave->load())
        m_journal->clear();
}

void HistoryStore::setProblem(const std::optional<Problem> &problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

} // namespace quorvel
