#include "app/root/AppDelegate.h"

#include "app/root/EditMenu.h"
#include "base/async/TaskHandle.h"
#include "core/api/SiteLinks.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "engine/session/DictationController.h"
#include "engine/session/TriggerRouter.h"
#include "platform/PlatformServices.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/panel/DictationFace.h"
#include "ui/panel/PanelView.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/PanelController.h"
#include "ui/shell/Updater.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>

#include <chrono>

namespace quorvel {
namespace {

// The longest a quit waits for a running dictation to end and save its words.
constexpr std::chrono::seconds quitGrace{3};

std::shared_ptr<TokenStorage> tokenStorageOf(const AppParts &parts)
{
    return parts.tokenStorage ? parts.tokenStorage : platformServices().tokenStorage();
}

} // namespace

AppDelegate::AppDelegate(AppParts parts, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_settings(*m_parts.defaults),
      m_account(m_parts.api, *m_parts.defaults, tokenStorageOf(m_parts)),
      m_panelState(*m_parts.defaults, m_parts.isTrusted), m_history(m_parts.historyFolder, *m_parts.clock)
{
    m_memoryRelease.setSingleShot(true);
    m_memoryRelease.setInterval(m_parts.memoryReleaseDelay);
    connect(&m_memoryRelease, &QTimer::timeout, this, [this] {
        if (m_parts.releaseFreeMemory && !(m_dictation && m_dictation->isBusy()))
            m_parts.releaseFreeMemory();
    });
}

AppDelegate::~AppDelegate()
{
    // The keys' handlers point into this object and its members.
    unregisterHotKeys();
}

DictationController &AppDelegate::dictation()
{
    if (!m_dictation) {
        m_dictation = m_parts.makeDictation(m_history, m_settings, m_account);
        connect(m_dictation.get(), &DictationController::insertionFinished, this,
                [](InsertOutcome outcome, bool failed) {
                    qInfo("Insertion: %s%s", qPrintable(describe(outcome)),
                          failed ? " (the unprocessed text: its rewrite failed)" : "");
                });
        connect(m_dictation.get(), &DictationController::phaseChanged, this, [this] {
            logPhase();
            // Once, a while after the last dictation ended: never on the way to its paste.
            if (m_dictation->isBusy())
                m_memoryRelease.stop();
            else if (m_parts.releaseFreeMemory)
                m_memoryRelease.start();
        });
    }
    return *m_dictation;
}

ui::PanelController &AppDelegate::panel()
{
    if (!m_panel) {
        DictationController &controller = dictation();
        m_panel = std::make_unique<ui::PanelController>(controller, m_panelState, *m_parts.defaults, true);
        // The panel's root view: the dictation face, and the settings view as its settings face, whose
        // quit row quits as every other quit does.
        m_panel->setContentFactory([this](QWidget *parent) -> QWidget * {
            ui::PanelViewParts parts;
            parts.settingsFace = [self = QPointer(this)](DictationController &controller,
                                                         ui::PanelState &state) -> QWidget * {
                auto *view = new ui::SettingsView(controller, state);
                view->setOnQuit([self] {
                    if (self)
                        self->requestQuit();
                });
                return view;
            };
            return new ui::PanelView(dictation(), m_panelState, std::move(parts), parent);
        });
    }
    return *m_panel;
}

ui::Updater &AppDelegate::updater()
{
    if (!m_updater)
        m_updater = std::make_unique<ui::Updater>(m_parts.updateFeed, ui::Updater::FrameworkCheck{},
                                                  ui::Updater::OpenUrl(m_parts.openUrl));
    return *m_updater;
}

ui::StatusItemController &AppDelegate::statusItem()
{
    if (!m_statusItem) {
        DictationController &controller = dictation();
        ui::PanelController &panelController = panel();
        ui::Updater &theUpdater = updater();
        m_statusItem = std::make_unique<ui::StatusItemController>(controller, m_settings, panelController, theUpdater,
                                                                  m_parts.statusItem);
        m_statusItem->onQuit = [self = QPointer(this)] {
            if (self)
                self->requestQuit();
        };
    }
    return *m_statusItem;
}

TriggerRouter &AppDelegate::triggers()
{
    if (!m_triggers)
        m_triggers = std::make_unique<TriggerRouter>(dictation(), m_settings, m_parts.mouseTrigger, m_parts.isTrusted);
    return *m_triggers;
}

void AppDelegate::start()
{
    if (m_started)
        return;
    m_started = true;
    // The stored token is read first, so the secret service's round trips run while the steps below
    // do their work; the account takes what was read at step 11, so what the user sees keeps the
    // order below (the status refresh still follows the token).
    m_account.beginReadingToken();
    QCoreApplication::instance()->installEventFilter(this);
    // 1. The single-instance check ran in main before this object was made, so that a later
    //    launch never reads the history.
    installMainMenu();                                     // 2
    installDictationCallbacks();                           // 3
    installPanelStateCallbacks();                          // 4
    m_account.onUpdateRequired = [self = QPointer(this)] { // 5
        if (self)
            self->updater().checkThroughFramework();
    };
    statusItem().refreshIcon();     // 6
    if (m_parts.startCrashReporter) // 7: the crash handler and the hang watchdog
        m_parts.startCrashReporter();
    registerHotKeys();       // 8
    observeHotKeySettings(); // 9
    triggers().start();      // 10
    // Ready once the token is read: the keys are held and the history loaded already. Said after the
    // turn that read it, when the loop has nothing left to do.
    connect(
        &m_account, &AccountStore::isLoadedChanged, this,
        [this] {
            QTimer::singleShot(0, this, [this] {
                qInfo("Ready: %s", m_account.token() ? "signed in" : "signed out");
                // What waited for the start-up to end: the reports earlier runs left.
                if (m_parts.deliverCrashReports)
                    m_parts.deliverCrashReports();
            });
        },
        Qt::SingleShotConnection);
    m_account.load();                                                                 // 11
    spawnDetached([self = QPointer(this)] { return showSettingsIfSignedOut(self); }); // 12
    qInfo("Start-up: done, %d hot keys held", int(m_hotKeyIDs.size()));
}

void AppDelegate::installMainMenu()
{
    installEditMenu();
}

void AppDelegate::installDictationCallbacks()
{
    DictationController &controller = dictation();
    const QPointer<AppDelegate> self(this);
    controller.onStateChange = [self] {
        if (self)
            self->statusItem().refreshIcon();
    };
    controller.showPanel = [self] {
        if (self)
            self->panel().show();
    };
    controller.openSettings = [self] {
        if (self)
            self->showSettings();
    };
    controller.onQuickStart = [self] {
        if (self)
            self->hidePanelIfKey();
    };
}

void AppDelegate::installPanelStateCallbacks()
{
    const QPointer<AppDelegate> self(this);
    m_panelState.onTrustChange = [self](bool trusted) {
        if (!self)
            return;
        if (trusted)
            self->dictation().setNeedsAccessibility(false);
        self->triggers().start();
    };
    m_panelState.performRemedy = [self](Remedy remedy) {
        if (self)
            self->performRemedy(remedy);
    };
    m_panelState.checkForUpdates = [self] {
        if (self)
            self->updater().checkThroughFramework();
    };
}

void AppDelegate::performRemedy(Remedy remedy)
{
    if (remedy == Remedy::update) {
        updater().checkForUpdates();
    } else if (m_parts.openUrl) {
        m_parts.openUrl(accountPageURL());
    }
}

void AppDelegate::showSettings()
{
    panel().show();
    if (ui::FloatingPanel *window = panel().panel())
        window->takeKeyboard();
    m_panelState.setShowingSettings(true);
}

void AppDelegate::hidePanelIfKey()
{
    // Asked of the window system: the dictation key is held now, and its grab has already made the
    // toolkit treat the panel as having lost the keyboard.
    ui::FloatingPanel *window = m_panel ? m_panel->panel() : nullptr;
    if (!window || !window->isVisible())
        return;
    if (m_parts.holdsKeyboard ? m_parts.holdsKeyboard(*window) : window->isActiveWindow())
        window->hide();
}

void AppDelegate::reopen()
{
    panel().show();
}

void AppDelegate::unregisterHotKeys()
{
    if (!m_parts.hotKeys)
        return;
    for (const quint32 id : std::as_const(m_hotKeyIDs))
        m_parts.hotKeys->unregisterHotKey(id);
    m_hotKeyIDs.clear();
}

void AppDelegate::registerHotKey(const HotKey &key, std::function<void()> release, std::function<void()> press,
                                 QStringList &failures)
{
    const std::optional<quint32> id = m_parts.hotKeys->registerHotKey(key, std::move(release), std::move(press));
    if (id)
        m_hotKeyIDs << *id;
    else
        failures << key.displayString();
}

void AppDelegate::registerHotKeys()
{
    unregisterHotKeys();
    ++m_registrations;
    QStringList failures;
    // The handlers find the router, the controller and the panel when the key is pressed.
    const QPointer<AppDelegate> self(this);
    const HotKey record = m_settings.recordHotKey();
    const HotKey quick = m_settings.quickHotKey();
    if (record == quick) {
        // The dictation key: the router tells a short press (panel dictation) from a hold (quick).
        registerHotKey(
            record,
            [self] {
                if (self)
                    self->triggers().release();
            },
            [self] {
                if (self)
                    self->triggers().press();
            },
            failures);
    } else {
        registerHotKey(
            record, {},
            [self] {
                if (self)
                    self->dictation().toggle();
            },
            failures);
        registerHotKey(
            quick,
            [self] {
                if (self)
                    self->triggers().quickKeyReleased();
            },
            [self] {
                if (self)
                    self->quickKeyPressed();
            },
            failures);
    }
    registerHotKey(
        m_settings.panelHotKey(), {},
        [self] {
            if (self)
                self->panelKeyPressed();
        },
        failures);
    dictation().reportHotKeyConflicts(failures);
}

void AppDelegate::quickKeyPressed()
{
    // Presses during a dictation are ignored. A trigger still marked down while no dictation runs has
    // lost its release (the key given back while held), as in the router: the press counts.
    if (dictation().isBusy())
        return;
    triggers().setTriggerDown(true);
    dictation().start(DictationKind::quick);
}

void AppDelegate::panelKeyPressed()
{
    ui::FloatingPanel *window = m_panel ? m_panel->panel() : nullptr;
    if (window && window->isVisible())
        window->hide();
    else
        panel().show();
}

void AppDelegate::observeHotKeySettings()
{
    for (auto changed : {&AppSettings::recordHotKeyChanged, &AppSettings::quickHotKeyChanged,
                         &AppSettings::panelHotKeyChanged, &AppSettings::mouseButtonChanged})
        connect(&m_settings, changed, this, &AppDelegate::triggerSettingChanged);
}

void AppDelegate::triggerSettingChanged()
{
    // A change only schedules the work: several settings changed in one turn (a reset to the
    // defaults) lead to one re-registration, run once all of them are stored.
    if (m_reregistrationScheduled)
        return;
    m_reregistrationScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_reregistrationScheduled = false;
        registerHotKeys();
        triggers().start();
    });
}

QCoro::Task<void> AppDelegate::showSettingsIfSignedOut(QPointer<AppDelegate> self)
{
    try {
        if (!self)
            co_return;
        QCoro::Task<std::optional<QString>> reading = self->m_account.currentToken();
        const std::optional<QString> token = co_await reading;
        if (!self || token)
            co_return;
        qInfo("Start-up: signed out, showing the settings");
        self->showSettings();
    } catch (const std::exception &error) {
        qWarning("Start-up: the token could not be read: %s", error.what());
    }
}

void AppDelegate::requestQuit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    if (!m_dictation || !m_dictation->isBusy()) {
        quitWhenIdle();
        return;
    }
    // Ends the dictation as Escape does: its words so far become a record of the history (saved at
    // once), then the program ends.
    qInfo("Quit: ending the running dictation first, keeping its words");
    connect(m_dictation.get(), &DictationController::phaseChanged, this, [this] {
        if (!m_dictation->isBusy())
            quitWhenIdle();
    });
    QTimer::singleShot(quitGrace, this, [this] {
        qWarning("Quit: the dictation did not end in time");
        quitWhenIdle();
    });
    m_dictation->cancel();
}

void AppDelegate::quitWhenIdle()
{
    if (m_quitCalled)
        return;
    m_quitCalled = true;
    if (quit)
        quit();
    else
        // exit, not quit: quit would come back here as a quit event.
        QCoreApplication::exit(0);
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Any other way of quitting (QCoreApplication::quit from a view, the session manager) goes through
    // the same end, so a running dictation is never dropped.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && !m_quitCalled) {
        requestQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::logPhase()
{
    // The phase, never the text: the log holds no dictated words.
    const DictationPhase &phase = m_dictation->phase();
    switch (phase.kind) {
    case DictationPhase::Kind::idle:
        qInfo("Dictation: idle");
        break;
    case DictationPhase::Kind::starting:
        qInfo("Dictation: starting");
        break;
    case DictationPhase::Kind::recording:
        qInfo("Dictation: recording");
        break;
    case DictationPhase::Kind::finishing:
        qInfo("Dictation: finishing");
        break;
    case DictationPhase::Kind::error:
        qInfo("Dictation: error: %s", phase.failure ? qPrintable(phase.failure->message) : "");
        break;
    }
}

QString AppDelegate::describe(InsertOutcome outcome)
{
    switch (outcome) {
    case InsertOutcome::inserted:
        return QStringLiteral("pasted");
    case InsertOutcome::copiedNoPermission:
        return QStringLiteral("copied only: no synthetic input (no X server with XTEST)");
    case InsertOutcome::copiedSecureField:
        return QStringLiteral("copied only: the focused field is a password field");
    case InsertOutcome::copiedAppChanged:
        return QStringLiteral("copied only: another application came to the front");
    case InsertOutcome::copiedModifiersHeld:
        return QStringLiteral("copied only: modifier keys were still held");
    case InsertOutcome::copiedAfterFailure:
        return QStringLiteral("copied only: the paste itself failed");
    }
    return {};
}

} // namespace quorvel
