#pragma once

#include <QString>

namespace quorvel {

// The last trouble the history store had with its file. It is state, not an error for the caller: the
// panel shows its message as a banner.
class HistoryProblem {
public:
    enum class Kind {
        unreadable,   // the file exists but could not be read; detail = the reason
        partlyRead,   // not every record could be read and the file was copied; detail = the copy's name
        backupFailed, // not every record could be read and copying the file failed; detail = the reason
        saveFailed,   // encoding or writing the file failed; detail = the reason
    };

    static HistoryProblem unreadable(QString reason) { return {Kind::unreadable, std::move(reason)}; }
    static HistoryProblem partlyRead(QString backupName) { return {Kind::partlyRead, std::move(backupName)}; }
    static HistoryProblem backupFailed(QString reason) { return {Kind::backupFailed, std::move(reason)}; }
    static HistoryProblem saveFailed(QString reason) { return {Kind::saveFailed, std::move(reason)}; }

    Kind kind() const { return m_kind; }
    // The reason, or for partlyRead the backup's file name.
    const QString &detail() const { return m_detail; }
    QString message() const;

    friend bool operator==(const HistoryProblem &, const HistoryProblem &) = default;

private:
    HistoryProblem(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}

    Kind m_kind;
    QString m_detail;
};

} // namespace quorvel
