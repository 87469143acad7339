/*
 * Builds one dictation setup in a single process and records in a shared DictationStamps the first
 * moment each stage of a dictation is reached. build wires together a local recognition backend,
 * the desktop platform with a stamping input, a signed-in account and the live controller. The
 * controller's microphone, recognition and insert parts are wrapped so that stamps are marked as
 * audio and results pass through them. Backend record changes and controller phase changes reach
 * recordChanged and phaseChanged, which mark the remaining stamps. beginDictation must run before
 * each dictation, and runUntil drives the event loop until a condition holds.
 */
#include "DictationWorld.h"

#include "StampingInput.h"
#include "StampingRecognizer.h"

#include "Recognizer.h"
#include "app/live/DesktopPlatform.h"
#include "app/live/LiveAssembly.h"
#include "engine/insertion/Inserter.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "platform/x11/X11KeyCodes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

using namespace quorvel;

namespace {

using Stamp = std::optional<DictationStamps::Moment> DictationStamps::*;

// Hands a stream on unchanged, noting when its first value and its end arrive on the main thread. It
// stops when the reader goes away (a cancelled wait) and passes the end or the error on.
template <typename T>
QCoro::Task<void> forward(typename Channel<T>::Receiver from, typename Channel<T>::Sender to,
                          std::shared_ptr<DictationStamps> stamps, Stamp first, Stamp end)
{
    try {
        while (true) {
            // The wait is tied to the outgoing channel's stop token, so it ends with Cancelled
            // once that channel's reader is gone.
            std::optional<T> value = co_await from.next(to.stopToken());
            // An empty value is the normal end of the stream: the end is stamped and passed on,
            // and the task stops.
            if (!value) {
                DictationStamps::mark((*stamps).*end);
                to.finish();
                co_return;
            }
            // first is null for the recognition stream, which stamps only its end; mark keeps the
            // earliest time, so later values change nothing.
            if (first)
                DictationStamps::mark((*stamps).*first);
            to.push(std::move(*value));
        }
    } catch (const Cancelled &) {
    } catch (...) {
        // Any other failure of the incoming stream reaches the reader as the same exception.
        // Cancelled is swallowed because no reader is left to tell.
        to.fail(std::current_exception());
    }
}

} // namespace

// The result of build is not checked here; a failed build leaves its reason in m_failure for
// failure() to report.
DictationWorld::DictationWorld(const QByteArray &display, const QString &microphoneUID)
{
    m_settings.setMicrophoneUID(microphoneUID);
    build(display);
}

DictationWorld::~DictationWorld()
{
    // The dictation key, then the router, then the controller go before any other member: the keys
    // were built from the router and the controller, and the router from the controller.
    m_keys.reset();
    m_router.reset();
    m_controller.reset();
}

bool DictationWorld::build(const QByteArray &display)
{
    // Every later step needs the backend's address, so a failure to listen ends the build first.
    if (!m_server.listen()) {
        m_failure = QStringLiteral("the development backend did not listen: ") + m_server.errorString();
        return false;
    }
    // Each recognition the backend runs gets a ScriptedRecognizer wrapped so that the end of its
    // audio is stamped; the lambda captures the stamps pointer, not this.
    m_handler = new devserver::StreamingRecognitionHandler([stamps = m_stamps] {
        return std::unique_ptr<devserver::Recognizer>(
            new StampingRecognizer(std::make_unique<devserver::ScriptedRecognizer>(), stamps));
    });
    m_server.setRecognitionHandler(m_handler);
    // The handler is also the context object, so the connection lives exactly as long as the
    // handler does.
    QObject::connect(m_handler, &devserver::StreamingRecognitionHandler::recordChanged, m_handler,
                     [this](qsizetype index) { recordChanged(index); });

    // The application's installation of the window system, with the paste keystroke noted when posted.
    DesktopPlatform::Options options;
    options.display = display;
    // Every synthetic input the platform creates is wrapped, so posting the paste keystroke marks
    // pastePosted.
    options.wrapInput = [stamps = m_stamps](std::shared_ptr<SyntheticInput> input) -> std::shared_ptr<SyntheticInput> {
        return std::make_shared<StampingInput>(std::move(input), stamps);
    };
    m_platform = &DesktopPlatform::install(std::move(options));
    m_keyboard = std::make_unique<test::OtherXClient>(display);
    if (!m_platform->hasDisplay() || !m_keyboard->isConnected()) {
        m_failure = QStringLiteral("no connection to the X server");
        return false;
    }
    m_history = std::make_unique<HistoryStore>(m_folder.path(), Clock::system());
    m_center = std::make_unique<HotKeyCenter>(std::make_shared<x11::X11HotKeyBackend>(x11::XcbConnection::open()));

    const QuorvelAPI api(&m_network, {m_server.baseURL()});
    m_account = std::make_unique<AccountStore>(api, m_defaults, std::make_shared<test::FakeTokenStorage>());
    const devserver::DevAccount developer = devserver::DevServer::defaultAccount();
    // The flag is shared with the continuation, so a login that answers after runUntil has given
    // up still writes to a live bool.
    auto loggedIn = std::make_shared<bool>(false);
    m_account->login(developer.email, developer.password).then([loggedIn] { *loggedIn = true; });
    // The wait lasts up to the default 10 s; a login that finishes without a token also counts as
    // failure.
    if (!runUntil([&] { return *loggedIn; }) || !m_account->token()) {
        m_failure = QStringLiteral("the development account did not sign in");
        return false;
    }

    // The controller gets the stamped parts rather than the plain live parts, so opening the
    // microphone, recognition and insertion are all timed.
    m_controller = makeLiveController(*m_history, m_settings, *m_account, *m_center, stampedParts(), *m_platform);
    QObject::connect(m_controller.get(), &DictationController::phaseChanged, m_controller.get(),
                     [this] { phaseChanged(); });
    m_router = std::make_unique<TriggerRouter>(*m_controller, m_settings, nullptr,
                                               [] { return Inserter::shared().isTrusted(); });
    m_keys = std::make_unique<DictationHotKeys>(*m_center, m_settings, *m_router, *m_controller);
    // install answers empty on success; anything else it returns counts as failure.
    if (!m_keys->install().isEmpty()) {
        m_failure = QStringLiteral("the dictation key could not be installed");
        return false;
    }
    // Translates the two key codes into X key codes for pressDictationKey and releaseDictationKey;
    // a code with no X equivalent becomes 0.
    m_optionKey = x11::xKeyCodeForKeyCode(58).value_or(0);
    m_rKey = x11::xKeyCodeForKeyCode(15).value_or(0);
    m_clipboardOwner = std::make_unique<ClipboardOwnerProcess>(QStringLiteral("Текст, скопированный раньше").toUtf8());
    if (!m_clipboardOwner->isRunning()) {
        m_failure = QStringLiteral("the other program owning the clipboard did not start");
        return false;
    }
    // Each run starts with the clipboard owned by another program, which is the state the inserter
    // is measured against.
    if (!giveClipboardToOtherProgram()) {
        m_failure = QStringLiteral("the clipboard did not notice another owner");
        return false;
    }
    return true;
}

// The live parts, noting the microphone's opening, first chunk, stop and end, the end of the results,
// the insert call (the posted paste keystroke is noted by the platform's input).
LiveDependencyParts DictationWorld::stampedParts()
{
    LiveDependencyParts parts = makeLiveParts(QuorvelAPI(&m_network, {m_server.baseURL()}), *m_platform);
    // Kept so that giveClipboardToOtherProgram can read the clipboard's change count.
    m_pasteboard = parts.pasteboard;

    // microphoneOpened is stamped before the real opener runs, so the stamp includes the opening
    // itself. The audio then passes through a new channel that stamps the first chunk and the end,
    // and the returned stop stamps stopAsked before it stops.
    parts.openMicrophone = [open = parts.openMicrophone, stamps = m_stamps](std::optional<QString> deviceUID) {
        DictationStamps::mark(stamps->microphoneOpened);
        Microphone microphone = open(std::move(deviceUID));
        auto [sender, receiver] = Channel<QByteArray>::create();
        forward<QByteArray>(std::move(microphone.audio), sender, stamps, &DictationStamps::firstChunk,
                            &DictationStamps::audioEnded);
        auto stop = [stop = microphone.stop, stamps] {
            DictationStamps::mark(stamps->stopAsked);
            stop();
        };
        return Microphone{std::move(receiver), std::move(stop)};
    };
    parts.recognize = [recognize = parts.recognize, stamps = m_stamps](QString token,
                                                                       Channel<QByteArray>::Receiver audio) {
        auto [sender, receiver] = Channel<Recognition>::create();
        // With nullptr no stamp is taken for the first result; only recognitionEnded is stamped,
        // at the end.
        forward<Recognition>(recognize(std::move(token), std::move(audio)), sender, stamps, nullptr,
                             &DictationStamps::recognitionEnded);
        return std::move(receiver);
    };
    parts.insert = [insert = parts.insert, stamps = m_stamps](QString text, std::optional<qint32> target,
                                                              DictationDependencies::InsertCompletion done) {
        // Stamped before the real insert runs, so the insert's own work falls after insertCalled.
        DictationStamps::mark(stamps->insertCalled);
        insert(std::move(text), target, std::move(done));
    };
    return parts;
}

void DictationWorld::recordChanged(qsizetype index)
{
    // Only the watched socket's record counts. While m_socket is still -1, no index matches.
    if (index != m_socket)
        return;
    const devserver::RecognitionRecord &record = m_handler->records().at(index);
    // Any audio in the record marks backendAudio; mark keeps the first time, so later chunks
    // change nothing.
    if (!record.audio.isEmpty())
        DictationStamps::mark(m_stamps->backendAudio);
    // The last sent message is checked as plain text, so it must contain exactly "finished":true
    // with no spaces.
    if (!record.sent.isEmpty() && record.sent.last().contains("\"finished\":true"))
        DictationStamps::mark(m_stamps->finishedSent);
}

void DictationWorld::phaseChanged()
{
    // Each phase is stamped only the first time it is entered after clear; every other phase
    // stamps nothing.
    switch (m_controller->phase().kind) {
    case DictationPhase::Kind::starting:
        DictationStamps::mark(m_stamps->starting);
        break;
    case DictationPhase::Kind::recording:
        DictationStamps::mark(m_stamps->recording);
        break;
    case DictationPhase::Kind::finishing:
        DictationStamps::mark(m_stamps->finishing);
        break;
    default:
        break;
    }
}

void DictationWorld::beginDictation()
{
    m_stamps->clear();
    // The current count is the index the next record will take: with 3 records present, the
    // watched socket is index 3.
    m_socket = m_handler->records().size();
}

bool DictationWorld::backendHeard(qint64 bytes) const
{
    const auto &records = m_handler->records();
    // This is false before beginDictation (m_socket is -1) and until the watched socket's record
    // exists.
    return m_socket >= 0 && records.size() > m_socket && records.at(m_socket).audio.size() >= bytes;
}

DictationStamps::Moment DictationWorld::pressDictationKey()
{
    m_keyboard->press(m_optionKey);
    // The moment falls between the two presses, after the modifier is already down.
    const auto moment = std::chrono::steady_clock::now();
    m_keyboard->press(m_rKey);
    return moment;
}

DictationStamps::Moment DictationWorld::releaseDictationKey()
{
    m_keyboard->release(m_optionKey);
    const auto moment = std::chrono::steady_clock::now();
    m_keyboard->release(m_rKey);
    return moment;
}

bool DictationWorld::giveClipboardToOtherProgram()
{
    const qint64 count = m_pasteboard->changeCount();
    // The count is read before take, so any change after it shows the new owner.
    m_clipboardOwner->take();
    return runUntil([&] { return m_pasteboard->changeCount() != count; });
}

bool DictationWorld::isSettled() const
{
    return !m_controller->isBusy() && !Inserter::shared().hasPendingRestore();
}

bool DictationWorld::runUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // The 50 ms timer makes WaitForMoreEvents return at least that often, so done and the deadline
    // are checked again even when no other event arrives.
    QTimer wakeUp;
    wakeUp.start(50);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // done is asked once more, so a condition met right at the deadline still counts.
    return done();
}
