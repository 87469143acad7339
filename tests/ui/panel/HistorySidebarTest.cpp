/*
 * Drives a real HistorySidebar through its list model, search field, mouse events on the list
 * viewport, context menu and accessibility interfaces, checking what it shows and what it asks the
 * controller to do. SidebarFixture builds the sidebar over PanelFixture's controller and state,
 * with a clock, a zone getter and a day-change notifier that the tests move. Records added after
 * make() appear at once, but day titles are measured against the day the sidebar last took as
 * today. That day is only replaced when days.dayChanged is emitted, which also rereads the zone.
 */
#include "ui/support/PanelFixture.h"

#include "ui/panel/DayChangeNotifier.h"
#include "ui/panel/HistoryList.h"
#include "ui/panel/HistoryListModel.h"
#include "ui/panel/HistoryRowDelegate.h"
#include "ui/panel/HistorySidebar.h"
#include "ui/panel/SearchField.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::ui {
namespace {

using quorvel::test::drainEvents;
using test::PanelFixture;

const QTimeZone moscow("Europe/Moscow");
const QTimeZone newYork("America/New_York");

// All sidebar records sit in March 2026 in Moscow time, so only the day of the month and the time
// vary.
QDateTime moscowTime(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), moscow);
}

// A sidebar over the fixture's history, on a desktop of its own size, with a clock, zone and day
// changes the test moves.
class SidebarFixture : public PanelFixture {
public:
    // Noon on 10 March, so records on the 10th are titled "Сегодня" and those on the 9th "Вчера".
    SidebarFixture() { clock.set(moscowTime(10, 12)); }

    HistorySidebar &make()
    {
        // The zone is passed as a lambda over the fixture's member, so a test switches zones by
        // assigning f.zone and emitting dayChanged. sidebar is declared after zone and days, so it
        // is destroyed before the objects it points to.
        sidebar = std::make_unique<HistorySidebar>(controller, state,
                                                   HistorySidebarEnvironment{&clock, [this] { return zone; }, &days});
        sidebar->resize(232, 700);
        // Showing the sidebar matters because isVisible on a child such as the clear button is
        // false while any ancestor is hidden.
        sidebar->show();
        return *sidebar;
    }

    // "# Title" for a day header, the shown text for a row.
    QStringList lines() const
    {
        QStringList found;
        const HistoryListModel &model = *sidebar->model();
        // Entries of any kind other than header or row are left out of the lines.
        for (int row = 0; row < model.rowCount(); ++row) {
            const HistoryListModel::Entry &entry = model.entry(row);
            if (entry.kind == HistoryListModel::Kind::header)
                found << QStringLiteral("# ") + entry.text;
            else if (entry.kind == HistoryListModel::Kind::row)
                found << entry.text;
        }
        return found;
    }

    QWidget *viewport() const { return sidebar->list()->viewport(); }
    QPoint centreOf(const Transcript &record) const { return sidebar->list()->rowRect(record.id).center(); }

    // A press reports the left button both as the changed button and as held; a release reports it
    // as changed with nothing held; a move reports neither. The event is delivered synchronously
    // to the viewport, where an item view receives mouse input.
    void mouse(QEvent::Type type, QPoint at)
    {
        QMouseEvent event(type, at, viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &event);
    }
    void click(QPoint at)
    {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at);
    }
    void hover(const Transcript &record) { mouse(QEvent::MouseMove, centreOf(record)); }

    // The context menu of a row, as the list opens it.
    QMenu *contextMenu(const Transcript &record)
    {
        const QPoint at = centreOf(record);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport(), &event);
        return sidebar->list()->contextMenu();
    }

    // setText replaces the whole field text and emits its change, so each call behaves like one
    // edit of the full query rather than appended keystrokes.
    void type(const QString &text) { sidebar->searchField()->edit()->setText(text); }

    QTimeZone zone = moscow;
    DayChangeNotifier days;
    std::unique_ptr<HistorySidebar> sidebar;
};

// Matches on the exact action text and returns the first hit, or null when none matches.
QAction *actionTitled(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Two spaces trim to an empty query, yet the field counts as a search: the empty text switches to
// "Ничего не нашлось" and the clear button appears.
TEST(HistorySidebar, AnEmptyHistoryShowsTheFirstUseTextAndASearchOfSpacesNothingFound)
{
    SidebarFixture f;
    HistorySidebar &sidebar = f.make();
    EXPECT_FALSE(sidebar.showsList());
    EXPECT_EQ(sidebar.emptyText()->text(), QStringLiteral("Здесь будут прошлые диктовки"));
    f.type(QStringLiteral("  "));
    EXPECT_EQ(sidebar.emptyText()->text(), QStringLiteral("Ничего не нашлось"));
    EXPECT_TRUE(sidebar.searchField()->clearButton()->isVisible());
}

// The rewritten record's row shows "Позвонить маме" rather than its lowercase text, so its shown
// text comes from one of the added versions.
TEST(HistorySidebar, SearchNarrowsTheListAtEveryKeystrokeAndKeepsTheShownText)
{
    SidebarFixture f;
    f.addRecord(QStringLiteral("Купить хлеб"), moscowTime(9, 9));
    const Transcript rewritten = f.addRecord(QStringLiteral("позвонить маме"), moscowTime(10, 9));
    f.addVersion(rewritten.id, QStringLiteral("Позвонить маме вечером"));
    f.addVersion(rewritten.id, QStringLiteral("Позвонить маме"));
    HistorySidebar &sidebar = f.make();
    EXPECT_EQ(f.lines(), (QStringList{"# Сегодня", "Позвонить маме", "# Вчера", "Купить хлеб"}));

    struct Step {
        QString typed;
        QStringList expected;
        bool list;
        QString empty;
    };
    const std::vector<Step> steps{
        {QStringLiteral("в"), {"# Сегодня", "Позвонить маме"}, true, {}},
        {QStringLiteral("ве"), {"# Сегодня", "Позвонить маме"}, true, {}}, // only in an unselected version
        {QStringLiteral("вечером "), {"# Сегодня", "Позвонить маме"}, true, {}},
        {QStringLiteral("\tХЛЕБ"), {"# Вчера", "Купить хлеб"}, true, {}},
        {QStringLiteral("жираф"), {}, false, QStringLiteral("Ничего не нашлось")},
        {QStringLiteral(" \t"), {"# Сегодня", "Позвонить маме", "# Вчера", "Купить хлеб"}, true, {}},
    };
    // Each step replaces the query. Steps whose list flag is false check the empty text instead of
    // relying on the list alone.
    for (const Step &step : steps) {
        f.type(step.typed);
        EXPECT_EQ(f.lines(), step.expected) << step.typed.toStdString();
        EXPECT_EQ(sidebar.showsList(), step.list) << step.typed.toStdString();
        if (!step.list) {
            EXPECT_EQ(sidebar.emptyText()->text(), step.empty);
        }
    }
    EXPECT_TRUE(sidebar.searchField()->clearButton()->isVisible());
    // Clearing empties the field, hides the clear button again and restores all four lines.
    sidebar.searchField()->clearButton()->click();
    EXPECT_TRUE(sidebar.searchField()->text().isEmpty());
    EXPECT_FALSE(sidebar.searchField()->clearButton()->isVisible());
    EXPECT_EQ(f.lines().size(), 4);
}

TEST(HistorySidebar, OverMidnightTheDayChangeRetitlesTheDaysAndANewRecordOpensToday)
{
    SidebarFixture f;
    f.addRecord(QStringLiteral("старое"), QDateTime(QDate(2025, 12, 30), QTime(10, 0), moscow));
    f.addRecord(QStringLiteral("позавчера"), moscowTime(8, 10));
    f.addRecord(QStringLiteral("вчера"), moscowTime(9, 10));
    f.addRecord(QStringLiteral("сегодня"), moscowTime(10, 23, 59));
    // The clock is set before make() so the sidebar takes 10 March as today, one second before
    // midnight.
    f.clock.set(moscowTime(10, 23, 59));
    f.make();
    const QStringList before{
        "# Сегодня", "сегодня", "# Вчера", "вчера", "# 8 марта", "позавчера", "# 30 декабря 2025 г.", "старое"};
    EXPECT_EQ(f.lines(), before);

    // Midnight passes: nothing changes until the system says the day changed.
    f.clock.set(moscowTime(11, 0, 1));
    f.addRecord(QStringLiteral("после полуночи"), moscowTime(11, 0, 1));
    // Although the clock has passed midnight, the new record's header is still titled against the
    // stale today, so it reads "11 марта" above the old "Сегодня".
    EXPECT_EQ(f.lines().mid(0, 4), (QStringList{"# 11 марта", "после полуночи", "# Сегодня", "сегодня"}));
    // After dayChanged, the 11th becomes "Сегодня", the 10th "Вчера" and the 9th "9 марта". The
    // December record keeps its year because the new today is still in 2026.
    emit f.days.dayChanged();
    EXPECT_EQ(f.lines(), (QStringList{"# Сегодня", "после полуночи", "# Вчера", "сегодня", "# 9 марта", "вчера",
                                      "# 8 марта", "позавчера", "# 30 декабря 2025 г.", "старое"}));
}

TEST(HistorySidebar, AChangedTimeZoneRegroupsTheRecords)
{
    SidebarFixture f;
    // 01:30 in Moscow is 17:30 of the day before in New York.
    f.addRecord(QStringLiteral("ночью"), moscowTime(10, 1, 30));
    f.addRecord(QStringLiteral("утром"), moscowTime(10, 9));
    f.clock.set(moscowTime(10, 12));
    f.make();
    EXPECT_EQ(f.lines(), (QStringList{"# Сегодня", "утром", "ночью"}));
    // Assigning the zone alone changes nothing; the emit below makes the sidebar reread it and
    // regroup, and "today" is also measured in the new zone.
    f.zone = newYork;
    emit f.days.dayChanged();
    // 12:00 in Moscow is 04:00 of the same day in New York.
    EXPECT_EQ(f.lines(), (QStringList{"# Сегодня", "утром", "# Вчера", "ночью"}));
}

TEST(HistorySidebar, AClickOpensTheRecordWithACopyAndTheRowShowsTheCopiedLook)
{
    SidebarFixture f;
    const Transcript first = f.addRecord(QStringLiteral("первая"), moscowTime(10, 9));
    const Transcript second = f.addRecord(QStringLiteral("вторая"), moscowTime(10, 10));
    f.make();
    HistoryList &list = *f.sidebar->list();
    // The panel's root view turns each copy into a flash; here the test does it.
    QObject::connect(&f.controller, &DictationController::lastCopyChanged, &f.state, [&] {
        if (f.controller.lastCopy())
            f.state.flashCopied(f.controller.lastCopy()->target);
    });

    // One click both opens the record and puts its shown text on the pasteboard.
    f.click(f.centreOf(first));
    EXPECT_EQ(f.controller.currentID(), first.id);
    EXPECT_EQ(f.fake.pasteboard->text(), QStringLiteral("первая"));
    // lookOf returns the row's appearance at the time of the call, which is why later checks call
    // it again after each change.
    HistoryRowLook look = list.lookOf(first);
    EXPECT_TRUE(look.selected);
    EXPECT_TRUE(look.copied);
    EXPECT_EQ(look.headerText(QStringLiteral("meta")), QStringLiteral("Скопировано"));
    EXPECT_EQ(look.headerColor(), Theme::accent);
    EXPECT_EQ(look.background(), Theme::selectedFill);
    EXPECT_EQ(look.textColor(), Theme::text);
    EXPECT_FALSE(list.lookOf(second).copied);
    EXPECT_FALSE(list.lookOf(second).selected);

    // A copy of the record's source text is not the row's copy.
    f.controller.copy(first.text, CopyTarget::source(first.id));
    EXPECT_FALSE(list.lookOf(first).copied);
    // Clicking the selected row again copies again.
    const qint64 before = f.fake.pasteboard->changeCount();
    f.click(f.centreOf(first));
    EXPECT_GT(f.fake.pasteboard->changeCount(), before);
    EXPECT_TRUE(list.lookOf(first).copied);

    // With an unsaved edit the click only leaves the opening waiting; nothing is copied.
    f.controller.setEditText(QStringLiteral("первая, исправленная"));
    const qint64 waiting = f.fake.pasteboard->changeCount();
    f.click(f.centreOf(second));
    EXPECT_TRUE(f.controller.hasPendingAction());
    EXPECT_EQ(f.controller.currentID(), first.id);
    EXPECT_EQ(f.fake.pasteboard->changeCount(), waiting);
}

TEST(HistorySidebar, WhileADictationIsBusyRowsAreLockedButDeleteStillWorks)
{
    SidebarFixture f;
    const Transcript first = f.addRecord(QStringLiteral("первая"), moscowTime(10, 9));
    const Transcript second = f.addRecord(QStringLiteral("вторая"), moscowTime(10, 10));
    f.make();
    HistoryList &list = *f.sidebar->list();
    f.startRecording(DictationKind::panel);

    // During a busy dictation every row is dimmed to 0.55 and tooltipped. Clicks and hover are
    // ignored, and in the menu Copy is disabled while Delete stays enabled.
    HistoryRowLook look = list.lookOf(first);
    EXPECT_TRUE(look.locked);
    EXPECT_EQ(look.opacity(), 0.55);
    EXPECT_EQ(look.toolTip(), QStringLiteral("Сначала остановите запись"));
    f.click(f.centreOf(first));
    EXPECT_FALSE(f.controller.currentID());
    f.hover(first);
    EXPECT_FALSE(list.hovered());

    QMenu *menu = f.contextMenu(second);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(actionTitled(menu, QStringLiteral("Копировать"))->isEnabled());
    QAction *remove = actionTitled(menu, QStringLiteral("Удалить"));
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    menu->close();
    EXPECT_EQ(f.lines(), (QStringList{"# Сегодня", "первая"}));

    // The lock lifts only once the dictation has ended: stop, end the stream, then deliver queued
    // events.
    f.stop();
    f.endStream();
    drainEvents();
    EXPECT_FALSE(list.lookOf(first).locked);
    EXPECT_EQ(list.lookOf(first).toolTip(), QStringLiteral("Клик — скопировать и открыть"));
}

// The trash symbol is painted only on the hovered row, and clicking its rect deletes without
// confirmation.
TEST(HistorySidebar, TheTrashOfTheRowUnderThePointerDeletesAtOnce)
{
    SidebarFixture f;
    const Transcript older = f.addRecord(QStringLiteral("вчерашняя"), moscowTime(9, 9));
    const Transcript shown = f.addRecord(QStringLiteral("сегодняшняя"), moscowTime(10, 9));
    f.make();
    HistoryList &list = *f.sidebar->list();
    f.controller.open(shown);

    EXPECT_FALSE(list.lookOf(shown).showsTrash());
    f.hover(shown);
    ASSERT_EQ(list.hovered(), shown.id);
    EXPECT_TRUE(list.lookOf(shown).showsTrash());
    // Hovering the open row keeps the selected fill rather than switching to the hover fill.
    EXPECT_EQ(list.lookOf(shown).background(), Theme::selectedFill);
    const QPoint trash = HistoryRowDelegate::trashRect(list.rowRect(shown.id)).center().toPoint();
    f.click(trash);
    // Its day goes with it; the shown record was cleared by the controller.
    EXPECT_EQ(f.lines(), (QStringList{"# Вчера", "вчерашняя"}));
    EXPECT_FALSE(f.controller.currentID());
    EXPECT_FALSE(list.hovered());

    f.hover(older);
    EXPECT_EQ(list.lookOf(older).background(), Theme::hoverFill);
    // A point near the bottom of the viewport lies below every row, so the hover is cleared.
    f.mouse(QEvent::MouseMove, QPoint(5, list.viewport()->height() - 2));
    EXPECT_FALSE(list.hovered());
    f.hover(older);
    f.click(HistoryRowDelegate::trashRect(list.rowRect(older.id)).center().toPoint());
    // Deleting the last record returns the sidebar to the first-use empty text, not the search
    // one.
    EXPECT_FALSE(f.sidebar->showsList());
    EXPECT_EQ(f.sidebar->emptyText()->text(), QStringLiteral("Здесь будут прошлые диктовки"));
}

TEST(HistorySidebar, AnAssistiveActionOnARowDoesWhatAClickDoes)
{
    SidebarFixture f;
    const Transcript record = f.addRecord(QStringLiteral("запись"), moscowTime(10, 9));
    const Transcript other = f.addRecord(QStringLiteral("другая"), moscowTime(10, 10));
    f.make();
    HistoryList &list = *f.sidebar->list();
    const QModelIndex row = list.model()->index(f.sidebar->model()->rowOf(record.id), 0);
    // What a screen reader's action on a cell does: it selects the cell.
    f.startRecording(DictationKind::panel);
    // Selecting a cell while busy opens nothing, the same as a click.
    list.selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(f.controller.currentID());
    f.controller.cancel();
    drainEvents();
    ASSERT_FALSE(f.controller.isBusy());
    list.selectionModel()->select(list.model()->index(f.sidebar->model()->rowOf(record.id), 0),
                                  QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(f.controller.currentID(), record.id);
    // Once idle, a selection opens the record and is cleared at once, so selecting the same row
    // again still registers.
    EXPECT_FALSE(list.selectionModel()->hasSelection());

    // Each row is one button read as its meta line and text; pressing it opens the record. Its trash
    // button, painted only under the pointer, is there for a screen reader by its name, and pressing
    // it deletes the record as the symbol does, also while a dictation is busy.
    QAccessibleInterface *listElement = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(listElement, nullptr);
    QAccessibleInterface *otherRow = nullptr;
    // The row's accessible name is its meta line followed by its text, so the row is found by the
    // ending of the name.
    for (int i = 0; i < listElement->childCount(); ++i)
        if (QAccessibleInterface *child = listElement->child(i);
            child && child->text(QAccessible::Name).endsWith(QStringLiteral("другая")))
            otherRow = child;
    ASSERT_NE(otherRow, nullptr);
    EXPECT_EQ(otherRow->role(), QAccessible::Button);
    EXPECT_EQ(otherRow->parent(), listElement);
    ASSERT_NE(otherRow->actionInterface(), nullptr);
    otherRow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.controller.currentID(), other.id);

    ASSERT_EQ(otherRow->childCount(), 1);
    QAccessibleInterface *trash = otherRow->child(0);
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->text(QAccessible::Name), QStringLiteral("Удалить запись"));
    EXPECT_EQ(trash->role(), QAccessible::Button);
    EXPECT_EQ(trash->parent(), otherRow);
    EXPECT_TRUE(otherRow->rect().contains(trash->rect()));
    ASSERT_NE(trash->actionInterface(), nullptr);
    EXPECT_EQ(trash->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // A dictation is started again to show that pressing the trash through accessibility deletes
    // even while busy.
    f.startRecording(DictationKind::panel);
    trash->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.lines(), (QStringList{"# Сегодня", "запись"}));
    EXPECT_EQ(listElement->childCount(), 2);
    // Ends the dictation started for this check and delivers its queued events before the fixture
    // is torn down.
    f.controller.cancel();
    drainEvents();
}

// Text is split at newlines and wrapped to the width, and at most two lines are kept. When
// anything is dropped the second line ends with "…", even a short one like "два" that would
// otherwise fit.
TEST(HistoryRowDelegate, ShowsAtMostTwoLinesCutWithAnEllipsis)
{
    HistoryRowDelegate delegate({});
    const double width = 190;
    EXPECT_EQ(delegate.textLines(QStringLiteral("коротко"), width), QStringList{"коротко"});
    const QStringList two = delegate.textLines(QStringLiteral("первая строка\nвторая строка"), width);
    EXPECT_EQ(two, (QStringList{"первая строка", "вторая строка"}));
    QString longText;
    for (int i = 0; i < 2000; ++i)
        longText += QStringLiteral("слово ");
    const QStringList cut = delegate.textLines(longText, width);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut[1].endsWith(QStringLiteral("…")));
    const QStringList three = delegate.textLines(QStringLiteral("раз\nдва\nтри"), width);
    EXPECT_EQ(three, (QStringList{"раз", "два…"}));
}

} // namespace
} // namespace quorvel::ui
