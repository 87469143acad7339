#pragma once

#include "base/Clock.h"

#include <QDateTime>
#include <QTimeZone>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace quorvel {
class DictationController;
} // namespace quorvel

namespace quorvel::ui {

class DayChangeNotifier;
class HistoryList;
class HistoryListModel;
class PanelState;
class SearchField;

// Where the sidebar reads the time: the clock for "today", the time zone the days are counted in (read
// anew at every rebuild, so a changed zone regroups the list) and the day-change notice. Empty members
// are the system's.
struct HistorySidebarEnvironment {
    const Clock *clock = nullptr;
    std::function<QTimeZone()> zone;
    // Not owned; none: the sidebar makes a system one of its own.
    DayChangeNotifier *dayChanges = nullptr;
};

// The panel's left column: a search field over the history grouped into days ("Сегодня", "Вчера", the
// date), newest first. A row opens its record (which copies it), the trash or the context menu deletes
// it; while a dictation is busy the rows are locked. It keeps only the search and the moment it counts
// as today: a sidebar made anew starts with an empty search and today at its making.
class HistorySidebar : public QWidget {
    Q_OBJECT
public:
    HistorySidebar(DictationController &dictation, PanelState &state, HistorySidebarEnvironment environment = {},
                   QWidget *parent = nullptr);

    SearchField *searchField() const { return m_search; }
    HistoryList *list() const { return m_list; }
    HistoryListModel *model() const { return m_model; }
    // The empty text, shown instead of the list when no day is left.
    QLabel *emptyText() const { return m_empty; }
    bool showsList() const;
    QDateTime today() const { return m_today; }

    static QString firstUseText();
    static QString nothingFoundText();

private:
    void rebuild();
    void dayChanged();
    QTimeZone zone() const;

    DictationController &m_dictation;
    PanelState &m_state;
    const Clock &m_clock;
    std::function<QTimeZone()> m_zone;
    QDateTime m_today;
    SearchField *m_search;
    HistoryListModel *m_model;
    HistoryList *m_list;
    QLabel *m_empty;
    QStackedLayout *m_body;
};

} // namespace quorvel::ui
