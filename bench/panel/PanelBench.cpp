// The panel's views over a full history (100 records, each with two versions), drawn offscreen:
// - a keystroke in the sidebar's search to the repainted list (target 5 ms);
// - opening the panel with the sidebar on to its first painted frame (target 50 ms).
#include "base/DefaultsStore.h"
#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"
#include "engine/session/DictationController.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/DarkTheme.h"
#include "ui/panel/DictationFace.h"
#include "ui/panel/HistoryList.h"
#include "ui/panel/HistorySidebar.h"
#include "ui/panel/PanelView.h"
#include "ui/panel/SearchField.h"
#include "ui/panel/SidebarSlot.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>

namespace quorvel::ui {
namespace {

// Words of the length and mix of dictated Russian.
const QStringList words{
    QStringLiteral("сегодня"), QStringLiteral("нужно"),    QStringLiteral("позвонить"), QStringLiteral("клиенту"),
    QStringLiteral("и"),       QStringLiteral("обсудить"), QStringLiteral("сроки"),     QStringLiteral("проекта"),
    QStringLiteral("потом"),   QStringLiteral("написать"), QStringLiteral("письмо"),    QStringLiteral("команде"),
    QStringLiteral("про"),     QStringLiteral("релиз"),    QStringLiteral("в"),         QStringLiteral("пятницу")};

QString sentence(int seed, int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += words[(seed * 7 + i * 3) % words.size()] + (i + 1 < length ? QStringLiteral(" ") : QStringLiteral("."));
    return text;
}

class FullHistory {
public:
    FullHistory() : settings(defaults, false), history(std::nullopt, clock), state(panelDefaults, [] { return true; })
    {
        // Oldest first, so the newest ends at the front; two records an hour over about two weeks.
        clock.set(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
        for (int i = 0; i < 100; ++i) {
            clock.advance(std::chrono::hours(3));
            const Transcript record = history.add(sentence(i, 20 + i % 30), 10.0 + i, false);
            for (int v = 0; v < 2; ++v)
                history.addVersion(Version{QUuid::createUuid(), clock.timestamp(), QStringLiteral("cleanup"),
                                           std::nullopt, sentence(i + v + 1, 25)},
                                   record.id);
        }
        controller = std::make_unique<DictationController>(
            history, settings, nullptr, DictationDependencies{},
            std::make_unique<CursorBadge>([](BadgeState &) { return std::unique_ptr<BadgeSurface>(); }),
            std::shared_ptr<FrontmostApplication>(), clock);
    }

    ManualClock clock;
    MemoryDefaultsStore defaults;
    AppSettings settings;
    HistoryStore history;
    MemoryDefaultsStore panelDefaults;
    PanelState state;
    std::unique_ptr<DictationController> controller;
};

// Makes the widget paint now, as the window's next frame would.
void paintNow(QWidget &widget)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    widget.repaint();
}

void BM_SearchKeystrokeToRepaintedList(benchmark::State &state)
{
    FullHistory world;
    HistorySidebar sidebar(*world.controller, world.state);
    sidebar.resize(232, 600);
    sidebar.show();
    paintNow(sidebar);
    // A word typed letter by letter and taken back, so each step finds a different list.
    const QString word = QStringLiteral("письмо");
    QStringList typed;
    for (qsizetype i = 1; i <= word.size(); ++i)
        typed << word.left(i);
    for (qsizetype i = word.size() - 1; i >= 0; --i)
        typed << word.left(i);
    qsizetype step = 0;
    for (auto _ : state) {
        sidebar.searchField()->edit()->setText(typed[step++ % typed.size()]);
        sidebar.list()->doItemsLayout();
        paintNow(sidebar);
    }
}
BENCHMARK(BM_SearchKeystrokeToRepaintedList)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_OpenPanelWithSidebarToFirstFrame(benchmark::State &state)
{
    FullHistory world;
    world.state.setSidebarOpen(true);
    for (auto _ : state) {
        auto view = std::make_unique<PanelView>(*world.controller, world.state);
        view->resize(613 + 120, 480);
        view->show();
        paintNow(*view);
        state.PauseTiming();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPanelWithSidebarToFirstFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
} // namespace quorvel::ui

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform says at every window shown that it cannot pass size hints on.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (!message.contains(QLatin1String("propagateSizeHints")) && previous)
            previous(type, context, message);
    });
    QApplication app(argc, argv);
    quorvel::ui::applyDarkTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
