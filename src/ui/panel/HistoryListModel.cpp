/*
 * Flattens day groups into a flat list-view model. setDays rebuilds everything within one reset:
 * per day a header entry carrying the day's title, then one entry per record with its shown text,
 * and a single spacer last. The time zone is stored for meta lines built later in data(). Only
 * record rows are enabled and selectable.
 */
#include "ui/panel/HistoryListModel.h"

namespace quorvel::ui {

void HistoryListModel::setDays(const QList<HistoryDay> &days, const QDateTime &today, const QTimeZone &zone)
{
    beginResetModel();
    m_zone = zone;
    m_entries.clear();
    for (const HistoryDay &day : days) {
        // The header's text is the day title, computed from today and the zone.
        m_entries.append({Kind::header, day.day, dayTitle(day.day, today, zone), {}});
        for (const Transcript &record : day.items)
            m_entries.append({Kind::row, day.day, shownText(record), record});
    }
    // With no days there are no entries at all, not even the spacer.
    if (!m_entries.isEmpty())
        m_entries.append({Kind::spacer, {}, {}, {}});
    endResetModel();
}

int HistoryListModel::rowOf(const QUuid &recordID) const
{
    // Only record rows match; headers and the spacer never do.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].kind == Kind::row && m_entries[i].record.id == recordID)
            return int(i);
    return -1;
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end read as empty.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry &entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return entry.text;
    case Qt::AccessibleTextRole:
        // A row is read as one element: its meta line, then its text.
        if (entry.kind == Kind::row)
            return historyMeta(entry.record, m_zone) + QStringLiteral(". ") + entry.text;
        return entry.text;
    default:
        return {};
    }
}

Qt::ItemFlags HistoryListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headers and the spacer get no flags, so they cannot be clicked or selected.
    return m_entries[index.row()].kind == Kind::row ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace quorvel::ui
