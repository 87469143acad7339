/*
 * Builds the panel screenshot scenes. Each scene makes a PanelWorld: in-memory settings, a seeded
 * history, a signed-in account, and a DictationController fed by SceneDependencies. It then shows
 * a PanelView, either in a bare FloatingPanel or through a PanelController. The scene drives the
 * view with controller calls, clock moves and stage input, capturing after each settle. Through
 * SceneDependencies a scene can hold the starting phase with tokenGate, feed recognition through
 * results and make rewrites fail with processFailure. panelScenes lists the six scenes.
 */
#include "Scene.h"
#include "Stage.h"

#include "base/DefaultsStore.h"
#include "base/async/SharedResult.h"
#include "core/account/AccountStore.h"
#include "core/api/ServerError.h"
#include "core/history/HistoryStore.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "core/settings/AppSettings.h"
#include "engine/session/DictationController.h"
#include "platform/TokenStorage.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/PanelState.h"
#include "ui/menus/ProcessMenu.h"
#include "ui/panel/DictationFace.h"
#include "ui/panel/HistoryList.h"
#include "ui/panel/HistorySidebar.h"
#include "ui/panel/ModeMenu.h"
#include "ui/panel/PanelHeader.h"
#include "ui/panel/PanelView.h"
#include "ui/panel/SearchField.h"
#include "ui/panel/SidebarSlot.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/PanelController.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QVBoxLayout>

#include <memory>

namespace quorvel::screenshots {
namespace {

using namespace std::chrono_literals;
using namespace quorvel::ui;

// Dependencies of a dictation that answer at once, except the token while `tokenGate` is held (the
// starting phase stays on screen), and whose recognition the scene feeds itself.
class SceneDependencies {
public:
    // Every lambda that captures this needs the SceneDependencies to outlive the controller.
    // PanelWorld declares deps first, so it is built before the controller and destroyed after it.
    DictationDependencies record()
    {
        DictationDependencies deps;
        deps.deviceToken = [this](std::stop_token) { return token(this); };
        deps.microphoneAccess = [](std::stop_token) -> QCoro::Task<bool> { co_return true; };
        deps.openMicrophone = [](std::optional<QString>) {
            // Each microphone gets a fresh channel. Its receiver goes to the caller, and its stop
            // action only finishes the sender, so no audio is ever pushed.
            auto [sender, receiver] = Channel<QByteArray>::create();
            return Microphone{std::move(receiver), [sender] { sender.finish(); }};
        };
        // The audio receiver is dropped. The recognition sender is kept in results, replaced at
        // each recognition, so only the scene feeds what the controller reads.
        deps.recognize = [this](QString, Channel<QByteArray>::Receiver) {
            auto [sender, receiver] = Channel<Recognition>::create();
            results = sender;
            return std::move(receiver);
        };
        // Every registration succeeds, with ids 1, 2, 3 and so on, because nextKey is incremented
        // first.
        deps.registerHotKey = [this](HotKey, std::function<void()>) -> std::optional<quint32> { return ++nextKey; };
        deps.unregisterHotKey = [](quint32) {};
        deps.beginActivity = [] { return DictationDependencies::ActivityToken(); };
        deps.endActivity = [](DictationDependencies::ActivityToken) {};
        deps.playSound = [](const QString &) {};
        deps.pasteboard = std::make_shared<MemoryPasteboard>();
        deps.frontmostApp = [] { return std::optional<qint32>(); };
        deps.process = [this](QString text, ProcessingRequest, std::stop_token) { return process(this, text); };
        // Insertion reports inserted at once, whatever the text or target.
        deps.insert = [](QString, std::optional<qint32>, DictationDependencies::InsertCompletion done) {
            done(InsertOutcome::inserted);
        };
        deps.signedOut = [] {};
        deps.updateRequired = [] {};
        deps.accessChanged = [] {};
        return deps;
    }

    static QCoro::Task<std::optional<QString>> token(SceneDependencies *self)
    {
        // With no gate the token comes back at once. A scene emplaces the gate before start and
        // calls set on it to let the dictation leave its starting phase.
        if (self->tokenGate) {
            QCoro::Task<void> waiting = self->tokenGate->wait();
            co_await waiting;
        }
        co_return QStringLiteral("token");
    }

    // A rewrite returns the text, or fails with `processFailure` (the backend's code).
    static QCoro::Task<QString> process(SceneDependencies *self, QString text)
    {
        // Because this is a coroutine, the exception reaches whoever awaits the task, not the call
        // that creates it.
        if (self->processFailure)
            throw ServerError::code(*self->processFailure);
        co_return text;
    }

    // Writes and clears only raise the change count; items is always empty, so nothing written can
    // be read back.
    class MemoryPasteboard : public Pasteboard {
    public:
        qint64 changeCount() const override { return m_count; }
        qint64 clearContents() override { return ++m_count; }
        QList<PasteboardItem> items() const override { return {}; }
        // ++m_count > 0 is true for every increment from zero, so each write reports success.
        bool writeItems(const QList<PasteboardItem> &) override { return ++m_count > 0; }
        bool setString(const QString &) override { return ++m_count > 0; }

    private:
        qint64 m_count = 0;
    };

    // Empty means tokens are handed out at once.
    std::optional<SharedResult<>> tokenGate;
    // Stays empty until the controller asks to recognize, which is why the scenes test it before
    // pushing or finishing.
    std::optional<Channel<Recognition>::Sender> results;
    // When set, every rewrite fails with this code until it is reset.
    std::optional<QString> processFailure;
    quint32 nextKey = 0;
};

// The panel's world: settings, a history of a few days with versions, the controller over the scene's
// dependencies, the panel state, and a clock the scene moves.
struct PanelWorld {
    // Members are built in declaration order, so deps, clock, defaults, settings, history, network
    // and account all exist before controller takes them, and panelDefaults exists before state.
    PanelWorld()
        : settings(defaults, false), history(std::nullopt, clock),
          // Signed in (its status refresh goes to a closed local port and changes nothing), so the settings
          // face opens on the topic asked for.
          account(QuorvelAPI(&network, {QUrl(QStringLiteral("http://127.0.0.1:1/"))}), defaults,
                  std::make_shared<HeldToken>()),
          controller(history, settings, &account, deps.record(),
                     std::make_unique<CursorBadge>([](BadgeState &) { return std::unique_ptr<BadgeSurface>(); }),
                     std::shared_ptr<FrontmostApplication>(), clock),
          state(panelDefaults, [] { return true; })
    {
        // Local-time moments for seeding the history; the month, day, hour and minute vary, the
        // year does not.
        const auto at = [](int month, int day, int hour, int minute) {
            return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::LocalTime);
        };
        // Each add moves the clock to the record's moment first, so the records carry those stamps
        // in that order, and shown is the newest.
        add(QStringLiteral("Старая заметка про отпуск: забронировать гостиницу в Казани."), at(1, 12, 9, 40), 14);
        add(QStringLiteral("Купить хлеба и молока по дороге домой, а ещё зайти в аптеку за витаминами и забрать "
                           "посылку на почте до семи вечера."),
            at(3, 9, 18, 40), 42.4, true);
        const Transcript rewritten = add(QStringLiteral("ну значит надо позвонить маме вечером и это самое "
                                                        "спросить про выходные"),
                                         at(3, 10, 8, 15), 5);
        // The cleanup version is stamped with the clock, which still reads the third record's
        // moment here.
        history.addVersion(Version{QUuid::createUuid(), clock.timestamp(), QStringLiteral("cleanup"), std::nullopt,
                                   QStringLiteral("Позвонить маме вечером и спросить про выходные.")},
                           rewritten.id);
        shown = add(QStringLiteral("Нужно написать письмо команде про релиз в пятницу и приложить список изменений."),
                    at(3, 10, 9, 30), 61);
        // After seeding, the clock moves to a later moment than any record, so the history sees
        // every record as past.
        clock.set(at(3, 10, 12, 0));
        account.load();
        controller.ownProcessID = 1;
        // Key names come from the keyboard layout, as in the application.
        if (auto connection = x11::XcbConnection::open()) {
            layout = std::make_shared<x11::X11KeyboardLayout>(connection);
            installKeyboardLayout(layout);
        }
    }
    ~PanelWorld() { installKeyboardLayout(nullptr); }

    // The clock stays at the given moment afterwards; callers move it on if they need to.
    Transcript add(const QString &text, const QDateTime &at, double duration, bool cancelled = false)
    {
        clock.set(at);
        return history.add(text, duration, cancelled);
    }

    PanelViewParts parts()
    {
        // The view and its history list both read this world's manual clock, so advancing it
        // changes the times they show.
        PanelViewParts parts;
        parts.clock = &clock;
        parts.history.clock = &clock;
        // The settings face is the settings view, as the application makes it.
        parts.settingsFace = [](DictationController &dictation, PanelState &state) -> QWidget * {
            return new SettingsView(dictation, state);
        };
        return parts;
    }

    // A custom mode with a name as long as a name may be, chosen as the mode of every dictation.
    void chooseLongMode()
    {
        const CustomMode mode{QUuid::createUuid(), QStringLiteral("Письмо руководству фирмы"),
                              QStringLiteral("Перепиши как деловое письмо.")};
        // Replaces all custom modes with this one, then selects it.
        settings.setCustomModes({mode});
        settings.setMode(ModeChoice::custom(mode.id));
    }

    // A token that is always there.
    class HeldToken final : public TokenStorage {
    public:
        // Reads always give a token, and writes are discarded.
        QCoro::Task<std::optional<QString>> read() override { co_return QStringLiteral("token"); }
        QCoro::Task<void> write(QString) override { co_return; }
    };

    SceneDependencies deps;
    ManualClock clock;
    MemoryDefaultsStore defaults;
    AppSettings settings;
    HistoryStore history;
    QNetworkAccessManager network;
    AccountStore account;
    DictationController controller;
    MemoryDefaultsStore panelDefaults;
    PanelState state;
    Transcript shown;
    std::shared_ptr<x11::X11KeyboardLayout> layout;
};

// The panel as the panel controller hosts its root view, at the given size.
QCoro::Task<PanelView *> showPanel(Stage &stage, PanelWorld &world, QSize size)
{
    // A zero-margin column lets the view fill the window. The window is sized and placed at (40,
    // 40), shown, and the pointer is parked before the caller captures.
    auto *panel = new FloatingPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto *view = new PanelView(world.controller, world.state, world.parts());
    column->addWidget(view);
    panel->resize(size);
    panel->move(40, 40);
    co_await stage.showWindow(panel);
    co_await stage.parkPointer();
    co_return view;
}

// The panel as the application has it: made, hosted, sized and grown by the panel controller (its frames
// kept in memory), at the given size.
struct HostedPanel {
    MemoryDefaultsStore frames;
    std::unique_ptr<PanelController> controller;
    // Valid only once controller is set, which showHostedPanel does at once.
    FloatingPanel *window() const { return controller->panel(); }
};

QCoro::Task<std::unique_ptr<HostedPanel>> showHostedPanel(Stage &stage, PanelWorld &world, QSize size)
{
    auto hosted = std::make_unique<HostedPanel>();
    // The controller keeps its frames in this HostedPanel's store, so the store must live as long
    // as the controller does; both go when the returned pointer is dropped.
    hosted->controller = std::make_unique<PanelController>(world.controller, world.state, hosted->frames, false);
    // The factory captures world by reference. Scenes declare world before panel, so the panel is
    // destroyed first.
    hosted->controller->setContentFactory([&world](QWidget *parent) {
        auto *view = new PanelView(world.controller, world.state, world.parts());
        view->setParent(parent);
        return view;
    });
    hosted->controller->show();
    // Set after show, replacing whatever frame the controller gave the window.
    hosted->window()->setGeometry(QRect(QPoint(40, 40), size));
    // The panel takes the keyboard only when asked: it is shown without activation.
    co_await stage.showWindow(hosted->window(), false);
    co_await stage.parkPointer();
    co_return hosted;
}

QCoro::Task<void> panelFaces(Stage &stage)
{
    auto world = std::make_unique<PanelWorld>();
    PanelView *view = co_await showPanel(stage, *world, QSize(480, 300));
    co_await stage.capture(QStringLiteral("panel-idle"));
    // Opening the shown record changes the idle face; the settle lets it redraw before the second
    // capture.
    world->controller.open(world->shown);
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("panel-idle-record"));
    // Each group clears the stage and shows a fresh panel over the same world at a new width: 680
    // for the wide header and 390 for the compact one.
    stage.clear();

    view = co_await showPanel(stage, *world, QSize(680, 300));
    co_await stage.capture(QStringLiteral("panel-header-wide-key-hint"));
    co_await stage.hover(view->dictationFace()->header()->modeMenu());
    co_await stage.capture(QStringLiteral("panel-mode-button-hover"));
    co_await stage.click(view->dictationFace()->header()->modeMenu());
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("panel-mode-menu"));
    co_await stage.key(QStringLiteral("Escape"));
    stage.clear();

    view = co_await showPanel(stage, *world, QSize(390, 300));
    co_await stage.capture(QStringLiteral("panel-header-compact"));
    stage.clear();

    // At the settings' default size: the settings face needs the topic column beside a page.
    view = co_await showPanel(stage, *world, QSize(640, 480));
    // The topic is set before the click, so the settings face opens on dictation.
    world->state.setSettingsTopic(SettingsTopic::dictation);
    co_await stage.click(view->dictationFace()->header()->settingsButton());
    co_await stage.settle(400ms);
    // Fails the scene if the face after the click is not a SettingsView.
    if (!qobject_cast<SettingsView *>(view->face()))
        stage.fail(QStringLiteral("the panel does not show the settings view"));
    co_await stage.capture(QStringLiteral("panel-settings-face"));
    stage.clear();
    world->state.setShowingSettings(false);
}

QCoro::Task<void> panelPhases(Stage &stage)
{
    auto world = std::make_unique<PanelWorld>();
    PanelView *view = co_await showPanel(stage, *world, QSize(520, 300));
    Q_UNUSED(view);

    // Emplacing the gate before start keeps the token pending, so the capture below catches the
    // starting phase.
    world->deps.tokenGate.emplace();
    world->controller.start(DictationKind::panel);
    co_await stage.settle(400ms);
    co_await stage.capture(QStringLiteral("panel-status-starting"));

    world->deps.tokenGate->set();
    co_await stage.settle(400ms);
    // Seven seconds, then 3693 more, puts the recording at 3700 s, that is 61 minutes 40 seconds,
    // as the capture name says.
    world->clock.advance(7s);
    co_await stage.settle(1200ms);
    co_await stage.capture(QStringLiteral("panel-status-recording"));
    world->clock.advance(3693s);
    co_await stage.settle(1200ms);
    co_await stage.capture(QStringLiteral("panel-status-recording-61-minutes"));

    world->controller.stopSession();
    co_await stage.settle(400ms);
    co_await stage.capture(QStringLiteral("panel-status-finishing"));
    // results is empty if recognition never began. Finishing it closes the stream the controller
    // reads.
    if (world->deps.results)
        world->deps.results->finish();
    co_await stage.settle(400ms);

    // Reporting a conflict is how these scenes bring up the error face.
    world->controller.reportHotKeyConflicts({QStringLiteral("Alt+R")});
    co_await stage.settle(400ms);
    co_await stage.capture(QStringLiteral("panel-status-error"));
    stage.clear();
    // The error capture is repeated at the compact width on a fresh panel over the same world.
    view = co_await showPanel(stage, *world, QSize(390, 300));
    co_await stage.capture(QStringLiteral("panel-status-error-compact"));
    stage.clear();
}

const QString longDictation = QStringLiteral(
    "Коллеги, напоминаю, что в пятницу выходит релиз, поэтому до четверга нужно закрыть все задачи по "
    "отчётам, обновить документацию и проверить перевод интерфейса, а в понедельник соберёмся и обсудим, "
    "что получилось и что переносим на следующий спринт");

// The panel at the sizes a user has, its default (460 x 380) and its minimum (380 x 260), with every text
// the header shows, a dictation longer than the caption's room, its record (rewritten in the custom mode:
// the split view) with and without an unsaved edit, and a failure over it; once with the built-in mode
// and once with a custom mode of the longest name.

QCoro::Task<void> panelSizes(Stage &stage)
{
    // Two sizes times two modes give four runs. Each run has a fresh world, so the mode choice and
    // edits do not carry over. Names take the form panel-460x380-idle-long-mode.
    for (const QSize size : {QSize(460, 380), QSize(380, 260)}) {
        const QString sized = QStringLiteral("panel-%1x%2").arg(size.width()).arg(size.height());
        for (const bool longMode : {false, true}) {
            const QString suffix = longMode ? QStringLiteral("-long-mode") : QString();
            auto world = std::make_unique<PanelWorld>();
            if (longMode)
                world->chooseLongMode();
            // Opened before the panel shows, so the idle capture has a record.
            world->controller.open(world->shown);
            auto panel = co_await showHostedPanel(stage, *world, size);
            co_await stage.capture(sized + QStringLiteral("-idle") + suffix);

            // The same gate pattern as in panelPhases keeps the starting phase on screen.
            world->deps.tokenGate.emplace();
            world->controller.start(DictationKind::panel);
            co_await stage.settle(400ms);
            co_await stage.capture(sized + QStringLiteral("-starting") + suffix);
            world->deps.tokenGate->set();
            co_await stage.settle(400ms);
            // A dictation longer than the caption's room: the caption follows its end.
            if (world->deps.results)
                world->deps.results->push({longDictation, QStringLiteral(" и ещё пара слов")});
            co_await stage.settle(400ms);
            co_await stage.capture(sized + QStringLiteral("-recording") + suffix);
            world->controller.stopSession();
            co_await stage.settle(400ms);
            co_await stage.capture(sized + QStringLiteral("-finishing") + suffix);
            if (world->deps.results)
                world->deps.results->finish();
            co_await stage.settle(400ms);
            // The record (rewritten in the long mode: the split view), then with an unsaved edit. A rewrite
            // grows the panel for the split view; the user makes it small again.
            if (panel->window()->size() != size)
                co_await stage.resizeWindow(panel->window(), size);
            co_await stage.capture(sized + QStringLiteral("-record") + suffix);
            // The saved text lets the edit be undone before the error capture.
            const QString saved = world->controller.editText();
            world->controller.setEditText(saved + QStringLiteral(" Правка."));
            co_await stage.settle(400ms);
            co_await stage.capture(sized + QStringLiteral("-record-unsaved") + suffix);
            world->controller.setEditText(saved);
            world->controller.reportHotKeyConflicts({QStringLiteral("Alt+R")});
            co_await stage.settle(400ms);
            co_await stage.capture(sized + QStringLiteral("-error") + suffix);
            stage.clear();
            // Called with no duration after clearing, before the next run builds its world.
            co_await stage.settle();
        }
    }
}

// A long record with a long rewrite in the panel as the panel controller hosts and sizes it, at the
// panel's default size and at its minimum: the split view, a rewrite in the mode of the longest name with an unsaved
// edit, a rewrite that failed, and then a dictation failure over it all (the panel grows for what the banners need).
QCoro::Task<void> panelSplit(Stage &stage)
{
    for (const QSize size : {QSize(460, 380), QSize(380, 260)}) {
        auto world = std::make_unique<PanelWorld>();
        world->chooseLongMode();
        // The record starts with the original text only; its cleanup version is added next.
        Transcript record = world->add(
            QStringLiteral("ну значит так, завтра в десять у нас созвон с подрядчиком по поводу сроков, надо "
                           "подготовить список вопросов, отправить всем повестку и не забыть позвать Олега из "
                           "бухгалтерии, потому что без него мы опять ничего не решим"),
            QDateTime(QDate(2026, 3, 10), QTime(11, 5), Qt::LocalTime), 48);
        const QString cleaned = QStringLiteral(
            "Завтра в 10:00 созвон с подрядчиком о сроках. Нужно подготовить список вопросов, разослать повестку "
            "и позвать Олега из бухгалтерии: без него решения не принять.");
        world->history.addVersion(
            Version{QUuid::createUuid(), world->clock.timestamp(), QStringLiteral("cleanup"), std::nullopt, cleaned},
            record.id);
        // The copy that add returned predates the version, so record is replaced by the stored
        // entry.
        for (const Transcript &item : world->history.items())
            if (item.id == record.id)
                record = item;

        // Opened before the panel shows: the panel's first look asks for no height.
        world->controller.open(record);
        auto panel = co_await showHostedPanel(stage, *world, size);
        const QString sized = QStringLiteral("panel-%1x%2").arg(size.width()).arg(size.height());
        co_await stage.capture(sized + QStringLiteral("-split"));

        // Rewrites the open record in the one custom mode that chooseLongMode set.
        world->controller.processCurrent(ModeChoice::custom(world->settings.customModes().first().id));
        co_await stage.settle(400ms);
        world->controller.setEditText(world->controller.editText() + QStringLiteral(" Правка."));
        co_await stage.settle(400ms);
        co_await stage.capture(sized + QStringLiteral("-split-long-mode"));
        // chopped(8) removes exactly the appended text: a space, six letters and a full stop.
        world->controller.setEditText(world->controller.editText().chopped(8));

        // From here on every rewrite fails with this code, so the prompt rewrite shows the error
        // banner.
        world->deps.processFailure = QStringLiteral("update_required");
        world->controller.processCurrent(ModeChoice::builtIn(ProcessingMode::prompt));
        co_await stage.settle(400ms);
        co_await stage.capture(sized + QStringLiteral("-split-error-banner"));
        // A second, longer conflict adds its banner over the first.
        world->controller.reportHotKeyConflicts({QStringLiteral("Ctrl+Alt+Shift+R")});
        co_await stage.settle(600ms);
        co_await stage.capture(sized + QStringLiteral("-split-two-banners"));
        stage.clear();
        co_await stage.settle();
    }
}

QCoro::Task<void> historySidebar(Stage &stage)
{
    auto world = std::make_unique<PanelWorld>();
    // Opened before the panel shows, so the sidebar is there at the first capture.
    world->state.setSidebarOpen(true);
    PanelView *view = co_await showPanel(stage, *world, QSize(700, 440));
    HistorySidebar *sidebar = view->dictationFace()->sidebarSlot()->sidebar();
    HistoryList *list = sidebar->list();
    co_await stage.capture(QStringLiteral("history-sidebar"));

    // The row is found by the shown record's id, and both hover and click go to its centre in
    // viewport coordinates.
    const QRect row = list->rowRect(world->shown.id);
    co_await stage.hover(list->viewport(), row.center());
    co_await stage.capture(QStringLiteral("history-sidebar-row-hover"));
    co_await stage.click(list->viewport(), row.center());
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("history-sidebar-copied"));
    co_await stage.settle(1800ms);
    co_await stage.capture(QStringLiteral("history-sidebar-selected"));

    co_await stage.click(sidebar->searchField()->edit());
    // The click focuses the search field, and typing goes into it.
    co_await stage.type(QStringLiteral("маме"));
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("history-sidebar-search-version"));
    co_await stage.type(QStringLiteral(" жираф"));
    co_await stage.capture(QStringLiteral("history-sidebar-nothing-found"));
    co_await stage.click(sidebar->searchField()->clearButton());
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("history-sidebar-search-cleared"));

    // No gate is set, so the token comes at once and the dictation goes straight past starting.
    world->controller.start(DictationKind::panel);
    co_await stage.settle(400ms);
    // The row's rectangle is looked up again rather than reused from before the search.
    co_await stage.hover(list->viewport(), list->rowRect(world->shown.id).center());
    co_await stage.settle(1200ms);
    co_await stage.capture(QStringLiteral("history-sidebar-locked"));
    world->controller.stopSession();
    if (world->deps.results)
        world->deps.results->finish();
    co_await stage.settle(400ms);
    stage.clear();

    // A history that is empty.
    auto empty = std::make_unique<PanelWorld>();
    // Deleting from a copy of the list keeps the loop apart from the store it empties.
    const QList<Transcript> records = empty->history.items();
    for (const Transcript &record : records)
        empty->history.deleteTranscript(record.id);
    empty->state.setSidebarOpen(true);
    view = co_await showPanel(stage, *empty, QSize(640, 320));
    co_await stage.capture(QStringLiteral("history-sidebar-empty"));
    stage.clear();
}

QCoro::Task<void> processButton(Stage &stage)
{
    auto world = std::make_unique<PanelWorld>();
    // Two custom modes, the second with a name made only of spaces.
    world->settings.setCustomModes(
        {CustomMode{QUuid::createUuid(), QStringLiteral("Письмо коллеге"), QStringLiteral("x")},
         CustomMode{QUuid::createUuid(), QStringLiteral("  "), QStringLiteral("x")}});
    world->controller.open(world->shown);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    // One menu has a title and the other none; both share the controller and state.
    auto *titled = new ProcessMenu(QStringLiteral("Обработать"), world->controller, world->state);
    row->addWidget(titled);
    row->addWidget(new ProcessMenu(std::nullopt, world->controller, world->state));
    row->addStretch();
    // The fixed size gives the capture a set frame around the two buttons.
    content->setFixedSize(320, 40);
    co_await stage.show(content);
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("process-menu-buttons"));
    co_await stage.click(titled);
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("process-menu-open"));
    co_await stage.key(QStringLiteral("Escape"));
    stage.clear();
}

} // namespace

QList<Scene> panelScenes()
{
    // Each entry pairs the scene name with a flag and its coroutine; names match the prefixes of
    // the scene's captures, except panel-faces, panel-phases and process-menu.
    return {
        {QStringLiteral("panel-faces"), true, &panelFaces},
        {QStringLiteral("panel-phases"), false, &panelPhases},
        {QStringLiteral("panel-sizes"), false, &panelSizes},
        {QStringLiteral("panel-split"), false, &panelSplit},
        {QStringLiteral("history-sidebar"), true, &historySidebar},
        {QStringLiteral("process-menu"), false, &processButton},
    };
}

} // namespace quorvel::screenshots
