/*
 * Builds the history sidebar, with a search row above a stacked body that shows either the
 * day-grouped history list or a centred empty-state label. Each rebuild reads the store's items,
 * the typed search and the current zone, groups them into days and hands those days and the
 * remembered today to the model. Search edits and store changes rebuild directly, while a
 * day-change notice first re-reads the clock. Phase, current-record and copied-flash changes only
 * repaint the list's viewport. The row callbacks reach the controller and panel state through
 * guarded pointers.
 */
#include "ui/panel/HistorySidebar.h"

#include "core/history/HistoryStore.h"
#include "engine/session/DictationController.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"
#include "ui/panel/DayChangeNotifier.h"
#include "ui/panel/HistoryDays.h"
#include "ui/panel/HistoryList.h"
#include "ui/panel/HistoryListModel.h"
#include "ui/panel/SearchField.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorvel::ui {

// The clock falls back to the system clock when none is injected. m_today is read here once and
// moves only in dayChanged. m_list stays null until the row actions are built below.
HistorySidebar::HistorySidebar(DictationController &dictation, PanelState &state, HistorySidebarEnvironment environment,
                               QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state),
      m_clock(environment.clock ? *environment.clock : Clock::system()), m_zone(std::move(environment.zone)),
      m_today(m_clock.now()), m_search(new SearchField), m_model(new HistoryListModel(this)), m_list(nullptr),
      m_empty(new QLabel), m_body(new QStackedLayout)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(0);
    auto *searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(10, 8, 10, 6);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    // The row actions are stored inside the list and may be called after the controller or state
    // is destroyed. QPointer turns null then, so each lambda returns false or does nothing instead
    // of touching a dead object.
    QPointer<DictationController> controller(&dictation);
    QPointer<PanelState> panel(&state);
    HistoryList::Actions actions{
        .locked = [controller] { return controller && controller->isBusy(); },
        .selected =
            [controller](const Transcript &record) { return controller && controller->currentID() == record.id; },
        .copied =
            [panel](const Transcript &record) { return panel && panel->copied() == CopyTarget::record(record.id); },
        .open =
            [controller](const Transcript &record) {
                if (controller)
                    controller->open(record);
            },
        .remove =
            [controller](const QUuid &id) {
                if (controller)
                    controller->deleteTranscript(id);
            },
    };
    // The list takes the model and the moved actions. It is parented by the stacked layout below.
    m_list = new HistoryList(m_model, std::move(actions));

    m_empty->setFont(uiFont(12));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    QPalette palette = m_empty->palette();
    palette.setColor(QPalette::WindowText, toQColor(Theme::secondary));
    m_empty->setPalette(palette);

    // The list is added first, so it is the body's initial page; rebuild then picks the list or
    // the empty label.
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    column->addLayout(m_body, 1);

    // An injected notifier is not owned. The fallback system notifier is parented to the sidebar
    // and dies with it.
    DayChangeNotifier *days = environment.dayChanges ? environment.dayChanges : new SystemDayChangeNotifier(this);
    connect(days, &DayChangeNotifier::dayChanged, this, &HistorySidebar::dayChanged);
    connect(m_search, &SearchField::textChanged, this, &HistorySidebar::rebuild);
    connect(&dictation.history(), &HistoryStore::itemsChanged, this, &HistorySidebar::rebuild);
    // The rows' looks follow the controller and the copied flash without a new list.
    const auto repaint = [this] { m_list->viewport()->update(); };
    connect(&dictation, &DictationController::phaseChanged, this, repaint);
    connect(&dictation, &DictationController::currentIDChanged, this, repaint);
    connect(&state, &PanelState::copiedChanged, this, repaint);
    // Runs once at construction so the first show already matches the store. With the search still
    // empty, an empty store shows the first-use text.
    rebuild();
}

QString HistorySidebar::firstUseText()
{
    return QStringLiteral("Здесь будут прошлые диктовки");
}

QString HistorySidebar::nothingFoundText()
{
    return QStringLiteral("Ничего не нашлось");
}

bool HistorySidebar::showsList() const
{
    return m_body->currentWidget() == m_list;
}

QTimeZone HistorySidebar::zone() const
{
    // The zone function is called anew on every rebuild, so a changed zone regroups the days. An
    // empty function means the system zone.
    return m_zone ? m_zone() : QTimeZone::systemTimeZone();
}

void HistorySidebar::dayChanged()
{
    // The clock is re-read before regrouping, so the model labels the days against the new date.
    m_today = m_clock.now();
    rebuild();
}

void HistorySidebar::rebuild()
{
    const QTimeZone zone = this->zone();
    const QString search = m_search->text();
    // The search text goes to groupByDay as typed; any filtering happens there.
    const QList<HistoryDay> days = groupByDay(m_dictation.history().items(), search, zone);
    m_model->setDays(days, m_today, zone);
    if (days.isEmpty()) {
        // The typed text decides, not the trimmed query: a search of spaces found nothing.
        m_empty->setText(search.isEmpty() ? firstUseText() : nothingFoundText());
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_list);
    }
}

} // namespace quorvel::ui
