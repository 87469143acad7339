#pragma once

#include "core/history/Transcript.h"
#include "ui/panel/HistoryDays.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QTimeZone>

namespace quorvel::ui {

// The sidebar's list as rows of a list view: for each day group a header, then one row per record, and
// a closing spacer that keeps the last row clear of the bottom fade.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { header, row, spacer };
    struct Entry {
        Kind kind = Kind::row;
        QDate day;
        // header: the day's title; row: the record's shown text.
        QString text;
        // row only.
        Transcript record;
    };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the whole list; `today` and `zone` title the days.
    void setDays(const QList<HistoryDay> &days, const QDateTime &today, const QTimeZone &zone);

    const Entry &entry(int row) const { return m_entries[row]; }
    const QTimeZone &zone() const { return m_zone; }
    // The row of a record, or -1.
    int rowOf(const QUuid &recordID) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<Entry> m_entries;
    QTimeZone m_zone;
};

} // namespace quorvel::ui
