// The paste and the badge's follow tick on an X server of the benchmark's own. Targets: from the
// insert call to the posted paste keystroke, with no modifier held and another program's plain-text
// clipboard saved first, at most 5 ms (median); the badge's follow tick at most 0.2 ms of main-thread
// time (median).
#include "ClipboardOwner.h"
#include "support/PrivateXServerMain.h"

#include "engine/badge/CursorBadge.h"
#include "engine/insertion/ClipboardPasteboard.h"
#include "engine/insertion/LiveEnvironment.h"
#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SyntheticInput.h"
#include "ui/badge/BadgeWindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

// Pumps Qt events, waiting up to 5 ms per round, until done returns true or 5 s pass. A timeout
// returns silently, so a stalled step ends the iteration instead of hanging.
void runEventsUntil(const std::function<bool()> &done)
{
    QDeadlineTimer limit(std::chrono::seconds(5));
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

void BM_InsertToPasteKeystroke(benchmark::State &state)
{
    const auto connection = x11::XcbConnection::open();
    auto input = std::make_shared<x11::X11SyntheticInput>(connection);
    auto pasteboard = std::make_shared<ClipboardPasteboard>(std::make_shared<x11::X11SelectionReader>(connection));
    Inserter::Environment env =
        liveEnvironment({pasteboard, input, std::make_shared<x11::X11ActiveWindow>(connection)});
    bool pressed = false;
    const auto press = env.pressPaste;
    // Wraps the real keystroke so the timed loop can see when it was posted. The lambda captures
    // pressed by reference, which is valid because the inserter lives only in this function.
    env.pressPaste = [&] {
        press();
        pressed = true;
    };
    Inserter inserter(env);
    // The owner uses its own connection, so the pasteboard sees it as another client.
    ClipboardOwner owner(QStringLiteral("Текст, который пользователь скопировал раньше").toUtf8());

    for (auto _ : state) {
        // Setup is untimed. Each round retakes the clipboard and waits for the change count to
        // move, so every insert saves a fresh foreign owner.
        state.PauseTiming();
        const qint64 count = pasteboard->changeCount();
        owner.take();
        runEventsUntil([&] { return pasteboard->changeCount() != count; });
        pressed = false;
        state.ResumeTiming();

        inserter.insert(QStringLiteral("Продиктованный текст"), std::nullopt, [](InsertOutcome) {});
        // Timing stops once the wrapped pressPaste has run. The insert outcome is ignored.
        runEventsUntil([&] { return pressed; });
    }
}
BENCHMARK(BM_InsertToPasteKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

void BM_BadgeFollowTick(benchmark::State &state)
{
    BadgeWindow *window = nullptr;
    // The factory keeps a raw pointer to the window so the wait below can check its visibility.
    CursorBadge badge([&](BadgeState &badgeState) {
        auto made = std::make_unique<BadgeWindow>(badgeState, false);
        window = made.get();
        return made;
    });
    badge.setLabel(QStringLiteral("Письмо"));
    badge.show(BadgeState::Kind::recording);
    runEventsUntil([&] { return window && window->isVisible(); });
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Moves the cursor along a cycle. For example, step 230 gives (20+30, 20+80) = (50, 100).
        QCursor::setPos(20 + step % 200, 20 + step % 150);
        ++step;
        state.ResumeTiming();
        badge.updatePosition();
    }
    badge.hide();
}
BENCHMARK(BM_BadgeFollowTick)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The display name passed to the callback is unused here.
    return quorvel::bench::runOnPrivateXServer(argc, argv,
                                               [](const QByteArray &) { benchmark::RunSpecifiedBenchmarks(); });
}
