/*
 * Builds the transcript-area scenes: each makes a Model (a dictation controller over the recording
 * fake, a history in a temporary folder and settings in memory), shows its transcript area on the
 * Stage, steps the controller from one state to the next and captures each state. Gates on the
 * fake (tokenGate, processGate) hold the controller in a midway state until the scene sets them,
 * so a picture can show a session starting or a rewrite running. Scenes capture and then clear the
 * stage before the Model, a local of the coroutine, is destroyed when it returns.
 */
#include "Scene.h"
#include "Stage.h"

#include "RecordingDependencies.h"
#include "base/DefaultsStore.h"
#include "core/api/ServerError.h"
#include "core/history/HistoryStore.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "core/settings/AppSettings.h"
#include "engine/badge/CursorBadge.h"
#include "engine/session/DictationController.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"
#include "ui/badge/BadgeWindow.h"
#include "ui/controls/PanelState.h"
#include "ui/transcript/SplitView.h"
#include "ui/transcript/TranscriptArea.h"
#include "ui/transcript/VersionRail.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace quorvel::screenshots {
namespace {

using namespace std::chrono_literals;
using namespace quorvel::ui;

// The main column of the panel under its header.
constexpr QSize areaSize(480, 420);

// A controller whose dependencies answer as the scene tells them (the dictation tests' recording fake),
// over a history in a folder of its own and settings in memory, and the transcript area over it.
struct Model {
    explicit Model(bool brokenHistory = false)
    {
        // Key names from the server's layout, as the application installs it at start-up.
        installKeyboardLayout(std::make_shared<x11::X11KeyboardLayout>(x11::XcbConnection::open()));
        // Writes a cut-off JSON array into history.json before the store below is made over the
        // folder, so the store meets an unreadable history; the banners scene pictures that
        // problem.
        if (brokenHistory) {
            QFile file(QDir(folder.path()).filePath(QStringLiteral("history.json")));
            if (file.open(QIODevice::WriteOnly))
                file.write("[{\"text\": ");
        }
        history = std::make_unique<HistoryStore>(folder.path(), Clock::system());
        dictation = std::make_unique<DictationController>(
            *history, settings, nullptr, fake.record(), std::make_unique<CursorBadge>([](BadgeState &state) {
                return std::unique_ptr<BadgeSurface>(std::make_unique<BadgeWindow>(state, false));
            }),
            nullptr);
        dictation->ownProcessID = -1;
        // The area's minimum of 480×420 sets the size the scene's window is first shown at;
        // splitView lifts it later to shrink the window.
        area = new TranscriptArea(*dictation, state);
        area->setMinimumSize(areaSize);
    }
    ~Model()
    {
        // Stops the controller's running work while the area still exists; the area is then
        // deleted by hand, and the controller and history are destroyed after it as members, in
        // reverse order of declaration.
        dictation->cancel();
        // The area reads the controller: it goes first.
        delete area.data();
    }

    // Adds the text to history, then each entry of `versions` as a "cleanup" version that is
    // selected at once, so the last listed ends selected. With one version the transcript holds
    // the original and that version, shown as two in the split view.
    Transcript record(const QString &text, std::optional<double> duration, const QStringList &versions)
    {
        Transcript made = history->add(text, duration, false);
        for (const QString &version : versions) {
            const Version added{QUuid::createUuid(), Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()),
                                QStringLiteral("cleanup"), std::nullopt, version};
            history->addVersion(added, made.id);
            history->selectVersion(added.id, made.id);
        }
        // `made` is the copy returned before the versions were added, so it is read again from the
        // history's items to carry them before the controller opens it.
        for (const Transcript &item : history->items())
            if (item.id == made.id)
                made = item;
        dictation->open(made);
        return made;
    }

    // Members are built in this order: the folder exists before the constructor body makes the
    // history in it, and `defaults` is built before the settings and panel state that are given
    // it.
    test::RecordingDependencies fake;
    QTemporaryDir folder;
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults, false};
    PanelState state{defaults, [] { return true; }};
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<DictationController> dictation;
    QPointer<TranscriptArea> area;
};

// The dictated sentence every scene starts from.
const QString spoken =
    QStringLiteral("Давайте перенесём встречу с четверга на пятницу, потому что в четверг у нас релиз");

// Walks one dictation from an empty caption through start, recording, finishing and the saved
// record, then pictures an unsaved edit, a pending action, the accessibility notice and a hot-key
// conflict, each undone before the next where it would show up.
QCoro::Task<void> liveCaption(Stage &stage)
{
    Model model;
    co_await stage.show(model.area, 0);
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("transcript-empty"));

    // The gate is made before the session starts, so the session waits in its starting state until
    // it is set below.
    model.fake.tokenGate.emplace();
    model.dictation->start(DictationKind::panel);
    // After the empty caption's fade.
    co_await stage.settle(400ms);
    co_await stage.capture(QStringLiteral("transcript-starting"));

    model.fake.tokenGate->set();
    co_await stage.settle();
    co_await stage.capture(QStringLiteral("transcript-recording-placeholder"));

    // One result, made of the sentence and a further piece, reaches the caption while recording
    // continues; with no results queue on the fake nothing is pushed.
    if (model.fake.results)
        model.fake.results->push({spoken, QStringLiteral(" и мы не успеем")});
    co_await stage.settle();
    co_await stage.capture(QStringLiteral("transcript-recording"));

    model.dictation->stopSession();
    co_await stage.settle();
    co_await stage.capture(QStringLiteral("transcript-finishing"));

    if (model.fake.results)
        model.fake.results->finish();
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("transcript-record"));

    model.dictation->setEditText(model.dictation->editText() + QStringLiteral(" Спасибо!"));
    co_await stage.settle();
    co_await stage.capture(QStringLiteral("transcript-record-unsaved"));

    model.dictation->processCurrent(ModeChoice::builtIn(ProcessingMode::prompt));
    co_await stage.settle();
    co_await stage.capture(QStringLiteral("transcript-record-pending"));
    // Clearing the pending action keeps its notice out of the later pictures.
    model.dictation->clearPendingAction();

    model.dictation->setNeedsAccessibility(true);
    co_await stage.settle();
    co_await stage.capture(QStringLiteral("transcript-accessibility-notice"));
    model.dictation->setNeedsAccessibility(false);

    model.dictation->reportHotKeyConflicts({QStringLiteral("Alt+R")});
    co_await stage.settle();
    co_await stage.capture(QStringLiteral("transcript-failure"));
    stage.clear();
}

// Over the broken history a cleanup rewrite fails with the server's "update_required" code; the
// rewrite is started before the window is shown so the first picture already holds both the
// history problem and the rewrite error.
QCoro::Task<void> banners(Stage &stage)
{
    Model model(true);
    model.fake.processAnswer = [](const QString &, const ProcessingRequest &) -> QString {
        throw ServerError::code("update_required");
    };
    model.record(spoken, 7.4, {});
    model.dictation->processCurrent(ModeChoice::builtIn(ProcessingMode::cleanup));
    co_await stage.show(model.area, 0);
    co_await stage.parkPointer();
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("transcript-history-problem-rewrite-error"));
    stage.clear();
}

// From a record with one version: a prompt rewrite held by the gate, its result as a second
// version, a hover over the rail's last dot, an unsaved edit and two smaller window sizes.
QCoro::Task<void> splitView(Stage &stage)
{
    Model model;
    model.record(spoken, 7.4, {QStringLiteral("Перенесём встречу с четверга на пятницу: в четверг релиз.")});
    co_await stage.show(model.area, 0);
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("split-one-version"));

    model.fake.processGate.emplace();
    model.dictation->processCurrent(ModeChoice::builtIn(ProcessingMode::prompt));
    co_await stage.settle();
    co_await stage.capture(QStringLiteral("split-rewrite-running"));
    model.fake.processGate->set();
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("split-two-versions"));

    // The last dot of the version rail, hovered; the longer wait lets what the hover brings on
    // appear before the picture.
    SplitView *split = model.area->splitView();
    co_await stage.hover(split->rail()->dots().last());
    co_await stage.settle(900ms);
    co_await stage.capture(QStringLiteral("split-rail-hover"));
    co_await stage.parkPointer();

    model.dictation->setEditText(model.dictation->editText() + QStringLiteral(" Правка."));
    co_await stage.settle();
    co_await stage.capture(QStringLiteral("split-unsaved"));

    // The window's size hints follow the lifted minimum once its layout has run again; the window manager
    // refuses a size below the old hints.
    model.area->setMinimumSize(0, 0);
    // This wait gives the layout its run, so the smaller sizes below are not refused.
    co_await stage.settle(300ms);
    // Narrower and lower than the area was shown; then the main column's body at the panel's minimum.
    co_await stage.resizeWindow(model.area->window(), QSize(400, 300));
    co_await stage.capture(QStringLiteral("split-narrow"));
    co_await stage.resizeWindow(model.area->window(), QSize(380, 219));
    co_await stage.capture(QStringLiteral("split-least"));
    stage.clear();
}

// A record with no duration and no versions gets its first rewrite held at the gate before the
// window is shown, so the first picture has it running; after release, a second rewrite fails with
// "update_required".
QCoro::Task<void> firstRewrite(Stage &stage)
{
    Model model;
    model.record(spoken, std::nullopt, {});
    model.fake.processGate.emplace();
    model.dictation->processCurrent(ModeChoice::builtIn(ProcessingMode::postirony));
    co_await stage.show(model.area, 0);
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("split-first-rewrite-running"));
    model.fake.processGate->set();
    co_await stage.settle(300ms);

    model.fake.processAnswer = [](const QString &, const ProcessingRequest &) -> QString {
        throw ServerError::code("update_required");
    };
    model.dictation->processCurrent(ModeChoice::builtIn(ProcessingMode::prompt));
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("split-rewrite-error"));
    stage.clear();
}

} // namespace

QList<Scene> transcriptScenes()
{
    // Each scene by its name, a flag and the coroutine main runs with the stage.
    return {{QStringLiteral("transcript-live"), true, &liveCaption},
            {QStringLiteral("transcript-banners"), false, &banners},
            {QStringLiteral("split-view"), true, &splitView},
            {QStringLiteral("split-first-rewrite"), false, &firstRewrite}};
}

} // namespace quorvel::screenshots
