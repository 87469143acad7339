// Release -> paste as a user gets it. Every party in a process of its own, on an X server of the
// benchmark's own with a window manager: the real `quorvel` program (its token in the keyring of
// scripts/with-keyring, recording from the timer microphone of scripts/with-audio --silent, a full
// history of 100 records), the development backend (quorvel-devserver, scripted recognition; it also
// answers the status refresh after each dictation), the clipboard's owner (this executable again,
// offering one or five formats), a target window in front (this executable again: a text field that
// writes the monotonic time of each Control+V it receives) and, in one variant, a disk writer (a loop of
// 1 MiB writes, each followed by fdatasync, in the folder of the program's history).
//
// Each dictation: Alt+R pressed by XTest from this process, held for 1.6 s of audio, released; the time
// runs from the release of R to the paste keystroke arriving in the target window. 20 dictations per
// variant; counters are medians in milliseconds:
// - release_to_paste_ms: the headline, with backend_answer_ms beside it, the backend's own time from
//   the end of the audio arriving to its last message handed to the socket (it prints it).
// - floor: BM_XTestKeystrokeToTarget_Floor, Control+V sent by XTest from this process straight to the
//   target: what any synthetic keystroke from another process costs on this X server, in the same run.
// Targets (quiet machine): <= 12 ms with one format, <= 15 ms with five, <= 15 ms with the disk writer.
#include "TimerMicrophone.h"
#include "support/DevelopmentToken.h"
#include "support/FullHistory.h"
#include "support/PrivateXServerMain.h"
#include "support/RunUntil.h"

#include "BuildConfig.h"
#include "DevServer.h"
#include "OtherXClient.h"
#include "base/FileDefaultsStore.h"
#include "core/api/DeviceIdentifier.h"
#include "core/api/QuorvelAPI.h"
#include "core/history/HistoryCodec.h"
#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"
#include "platform/linux/KeychainTokenStorage.h"
#include "platform/x11/X11KeyCodes.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quorvel;
using namespace std::chrono_literals;
using quorvel::bench::runUntil;

namespace {

qint64 monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void pause(std::chrono::milliseconds duration)
{
    QDeadlineTimer until(duration);
    runUntil([&] { return until.hasExpired(); }, duration + 1s);
}

double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

// ---- The other processes' mains ----

// The target window: a text field; each key pressed with Control held (not Control itself) writes
// "key <keycode> <monotonic ns>".
class TargetField : public QLineEdit {
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const qint64 at = monotonicNanoseconds();
        const bool modifierKey = event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift ||
                                 event->key() == Qt::Key_Alt || event->key() == Qt::Key_Meta;
        if ((event->modifiers() & Qt::ControlModifier) && !modifierKey) {
            std::printf("key %u %lld\n", unsigned(event->nativeScanCode()), static_cast<long long>(at));
            std::fflush(stdout);
        }
        QLineEdit::keyPressEvent(event);
    }
};

int runTarget(int argc, char **argv)
{
    QApplication app(argc, argv);
    TargetField field;
    field.setWindowTitle(QStringLiteral("Paste target"));
    field.resize(400, 60);
    field.show();
    QTimer::singleShot(200, &field, [&field] {
        field.activateWindow();
        field.setFocus();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
}

// The clipboard's owner, as a browser or an office program is: the formats it offers, answered at once.
int runOwner(int formatCount)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = internAtom(connection, "CLIPBOARD");
    const xcb_atom_t targets = internAtom(connection, "TARGETS");
    struct Format {
        xcb_atom_t atom;
        QByteArray bytes;
    };
    QByteArray png(12000, Qt::Uninitialized);
    for (qsizetype i = 0; i < png.size(); ++i)
        png[i] = char((i * 31 + i / 7) & 0xff);
    const QByteArray text = QStringLiteral("Прежний текст в буфере обмена, который вернётся после вставки.").toUtf8();
    std::vector<Format> all = {
        {internAtom(connection, "UTF8_STRING"), text},
        {internAtom(connection, "text/html"), "<meta charset=\"utf-8\"><b>" + text + "</b>"},
        {internAtom(connection, "text/x-moz-url"), QStringLiteral("https://example.org/\nПример").toUtf8()},
        {internAtom(connection, "application/x-office-object"), QByteArray(3000, '\x07')},
        {internAtom(connection, "image/png"), png},
    };
    all.resize(size_t(std::clamp(formatCount, 1, 5)));
    auto take = [&] {
        xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
        xcb_flush(connection);
    };
    std::thread serving([&] {
        while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{xcb_wait_for_event(connection),
                                                                                &std::free}) {
            if ((event->response_type & ~0x80) != XCB_SELECTION_REQUEST)
                continue;
            const auto &request = *reinterpret_cast<const xcb_selection_request_event_t *>(event.get());
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request.time;
            notify.requestor = request.requestor;
            notify.selection = request.selection;
            notify.target = request.target;
            notify.property = XCB_NONE;
            if (request.target == targets) {
                std::vector<xcb_atom_t> offered{targets};
                for (const Format &format : all)
                    offered.push_back(format.atom);
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                    XCB_ATOM_ATOM, 32, uint32_t(offered.size()), offered.data());
                notify.property = request.property;
            } else {
                for (const Format &format : all) {
                    if (format.atom != request.target)
                        continue;
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                        format.atom, 8, uint32_t(format.bytes.size()), format.bytes.constData());
                    notify.property = request.property;
                }
            }
            xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char *>(&notify));
            xcb_flush(connection);
        }
    });
    take();
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) == 1)
        take();
    ::_exit(0);
}

// Ordinary disk activity beside the program: 1 MiB written and synced, again and again, until killed.
int runDiskWriter(const char *folder)
{
    const QByteArray path = QByteArray(folder) + "/disk-writer.bin";
    const QByteArray chunk(1 << 20, 'w');
    while (true) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return 1;
        for (int i = 0; i < 8; ++i) {
            if (::write(fd, chunk.constData(), size_t(chunk.size())) < 0)
                return 1;
            ::fdatasync(fd);
        }
        ::close(fd);
    }
}

// ---- The benchmark's own side ----

// A started process and the lines it wrote.
class Child {
public:
    Child(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, &m_process, [this] { m_output += m_process.readAll(); });
        m_process.start(program, arguments);
    }
    ~Child()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QProcess &process() { return m_process; }
    const QByteArray &output() const { return m_output; }
    // Waits for a line that starts with `prefix` after `from` (an offset into the output); gives the
    // line and moves `from` past it.
    std::optional<QByteArray> nextLine(const QByteArray &prefix, qsizetype &from, std::chrono::milliseconds limit = 20s)
    {
        std::optional<QByteArray> found;
        runUntil(
            [&] {
                qsizetype at = from;
                while (true) {
                    const qsizetype end = m_output.indexOf('\n', at);
                    if (end < 0)
                        return false;
                    const QByteArray line = m_output.mid(at, end - at);
                    at = end + 1;
                    if (line.startsWith(prefix)) {
                        found = line;
                        from = at;
                        return true;
                    }
                }
            },
            limit);
        return found;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

class World {
public:
    explicit World(const QByteArray &display) : m_keyboard(display)
    {
        // The program shows its tray icon before it counts as ready.
        m_trayHost.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        if (!m_trayHost.waitForStarted(5000))
            m_failure = "no tray host (package trayer)";
        m_backend = std::make_unique<Child>(QStringLiteral(QUORVEL_DEVSERVER),
                                            QStringList{QStringLiteral("--recognizer=scripted")}, environment({}));
        const std::optional<QByteArray> url = m_backend->nextLine("http", m_backendRead);
        if (!url)
            m_failure = "the development backend did not start: " + m_backend->output();
        else
            m_url = QString::fromUtf8(*url).trimmed();
        if (!m_microphone.isOpen())
            m_failure = "no timer microphone: run under scripts/with-audio --silent";
        QDir().mkpath(dataFolder());
        QFile history(QDir(dataFolder()).filePath(QStringLiteral("history.json")));
        if (!history.open(QIODevice::WriteOnly) || history.write(bench::fullHistory()) <= 0)
            m_failure = "the history could not be written";
        history.close();
        FileDefaultsStore defaults(
            m_home.filePath(QStringLiteral("config/Quorvel/%1.json").arg(QString::fromUtf8(build::bundleIdentifier))));
        AppSettings(defaults).setMicrophoneUID(TimerMicrophone::name());
        if (m_failure.isEmpty() && !storeToken())
            m_failure = "no token in the keyring: run under scripts/with-keyring";
        // A desktop's accessibility bus: the paste asks it about the focused field.
        QProcess::execute(QStringLiteral("dbus-send"),
                          {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                           QStringLiteral("org.a11y.Bus.GetAddress")});
        if (!m_failure.isEmpty())
            return;
        QProcessEnvironment targetEnvironment = environment(m_url);
        // The field announces its focus on the accessibility bus, so the paste's question is a real one.
        targetEnvironment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_target = std::make_unique<Child>(QCoreApplication::applicationFilePath(), QStringList{"--target"},
                                           targetEnvironment);
        if (!m_target->nextLine("ready", m_targetRead))
            m_failure = "the target window did not show";
    }

    ~World()
    {
        m_trayHost.kill();
        m_trayHost.waitForFinished(5000);
    }

    const QByteArray &failure() const { return m_failure; }
    QString dataFolder() const { return m_home.filePath(QStringLiteral("data/Quorvel")); }

    QProcessEnvironment environment(const QString &url) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        if (!url.isEmpty())
            env.insert(QStringLiteral("QUORVEL_API_BASE_URL"), url);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // The clipboard owned by another process offering `formats` formats.
    void ownClipboard(int formats)
    {
        m_owner.reset();
        m_owner = std::make_unique<Child>(QCoreApplication::applicationFilePath(),
                                          QStringList{"--own-clipboard", QString::number(formats)}, environment({}));
        m_owner->process().waitForStarted();
        pause(200ms);
    }
    void retakeClipboard()
    {
        m_owner->process().write("t");
        m_owner->process().waitForBytesWritten();
    }

    std::unique_ptr<Child> startProgram() const
    {
        return std::make_unique<Child>(QStringLiteral(QUORVEL_PROGRAM), QStringList(), environment(m_url));
    }
    std::unique_ptr<Child> startDiskWriter() const
    {
        return std::make_unique<Child>(QCoreApplication::applicationFilePath(),
                                       QStringList{"--disk-writer", dataFolder()}, environment({}));
    }

    struct Dictation {
        double releaseToPaste = 0;
        double backendAnswer = 0;
    };
    // One held-key dictation; none when it did not paste.
    std::optional<Dictation> dictate(Child &program, qsizetype &programRead)
    {
        const quint8 option = x11::xKeyCodeForKeyCode(58).value_or(0);
        const quint8 r = x11::xKeyCodeForKeyCode(15).value_or(0);
        retakeClipboard();
        pause(100ms);
        m_keyboard.press(option);
        m_keyboard.press(r);
        if (!program.nextLine("Dictation: recording", programRead, 10s))
            return std::nullopt;
        // The scripted recognizer says its first words after about a second of audio.
        pause(1600ms);
        m_keyboard.release(r);
        const qint64 released = monotonicNanoseconds();
        m_keyboard.release(option);
        const std::optional<QByteArray> key = m_target->nextLine("key ", m_targetRead, 10s);
        const std::optional<QByteArray> answer =
            m_backend->nextLine("Recognition: end of audio answered in", m_backendRead, 10s);
        const std::optional<QByteArray> inserted = program.nextLine("Insertion: ", programRead, 10s);
        if (!key || !answer || !inserted || !inserted->startsWith("Insertion: pasted"))
            return std::nullopt;
        Dictation d;
        d.releaseToPaste = double(key->split(' ').value(2).toLongLong() - released) / 1e6;
        d.backendAnswer = answer->split(' ').value(6).toDouble();
        // The clipboard given back and the badge gone before the next one.
        pause(900ms);
        return d;
    }

    // Control+V straight from this process to the target.
    std::optional<double> keystrokeToTarget()
    {
        const quint8 control = x11::xKeyCodeForKeyCode(59).value_or(0);
        const quint8 v = x11::xKeyCodeForKeyCode(9).value_or(0);
        const qint64 sent = monotonicNanoseconds();
        m_keyboard.press(control);
        m_keyboard.press(v);
        m_keyboard.release(v);
        m_keyboard.release(control);
        const std::optional<QByteArray> key = m_target->nextLine("key ", m_targetRead, 5s);
        if (!key)
            return std::nullopt;
        return double(key->split(' ').value(2).toLongLong() - sent) / 1e6;
    }

private:
    bool storeToken()
    {
        QNetworkAccessManager network;
        return bench::storeDevelopmentToken(network, QUrl(m_url));
    }

    QTemporaryDir m_home;
    QProcess m_trayHost;
    test::OtherXClient m_keyboard;
    TimerMicrophone m_microphone;
    std::unique_ptr<Child> m_backend;
    qsizetype m_backendRead = 0;
    std::unique_ptr<Child> m_target;
    qsizetype m_targetRead = 0;
    std::unique_ptr<Child> m_owner;
    QString m_url;
    QByteArray m_failure;
};

World *g_world = nullptr;

constexpr int dictations = 20;

void releaseToPaste(benchmark::State &state, int formats, bool diskWriter)
{
    if (!g_world->failure().isEmpty()) {
        state.SkipWithError(g_world->failure().constData());
        return;
    }
    g_world->ownClipboard(formats);
    std::unique_ptr<Child> writer = diskWriter ? g_world->startDiskWriter() : nullptr;
    std::unique_ptr<Child> program = g_world->startProgram();
    qsizetype programRead = 0;
    if (!program->nextLine("Ready: signed in", programRead)) {
        state.SkipWithError(("no start: " + program->output().right(600)).constData());
        return;
    }
    pause(500ms);
    std::vector<double> pastes;
    std::vector<double> answers;
    int misses = 0;
    for (auto _ : state) {
        std::optional<World::Dictation> d = g_world->dictate(*program, programRead);
        // A dictation that pastes nothing is done again, a few times at most, and counted in done_again,
        // which should stay 0: the microphone gives audio from the start, so every held dictation has
        // words by its release.
        while (!d && ++misses <= 5) {
            pause(1s);
            d = g_world->dictate(*program, programRead);
        }
        if (!d) {
            state.SkipWithError(("the dictation did not paste: " + program->output().right(600)).constData());
            return;
        }
        state.SetIterationTime(d->releaseToPaste / 1000.0);
        pastes.push_back(d->releaseToPaste);
        answers.push_back(d->backendAnswer);
    }
    state.counters["release_to_paste_ms"] = median(pastes);
    state.counters["backend_answer_ms"] = median(answers);
    state.counters["done_again"] = misses;
    double load[3] = {};
    if (::getloadavg(load, 3) > 0)
        state.counters["load_1min"] = load[0];
}

void BM_XTestKeystrokeToTarget_Floor(benchmark::State &state)
{
    if (!g_world->failure().isEmpty()) {
        state.SkipWithError(g_world->failure().constData());
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        const std::optional<double> elapsed = g_world->keystrokeToTarget();
        if (!elapsed) {
            state.SkipWithError("the target did not see the keystroke");
            return;
        }
        state.SetIterationTime(*elapsed / 1000.0);
        samples.push_back(*elapsed);
        pause(50ms);
    }
    state.counters["keystroke_ms"] = median(samples);
}
BENCHMARK(BM_XTestKeystrokeToTarget_Floor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(dictations)
    ->Repetitions(1);

void BM_ReleaseToPaste_OneFormat(benchmark::State &state)
{
    releaseToPaste(state, 1, false);
}
BENCHMARK(BM_ReleaseToPaste_OneFormat)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(dictations)
    ->Repetitions(1);

void BM_ReleaseToPaste_FiveFormats(benchmark::State &state)
{
    releaseToPaste(state, 5, false);
}
BENCHMARK(BM_ReleaseToPaste_FiveFormats)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(dictations)
    ->Repetitions(1);

void BM_ReleaseToPaste_DiskWriter(benchmark::State &state)
{
    releaseToPaste(state, 1, true);
}
BENCHMARK(BM_ReleaseToPaste_DiskWriter)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(dictations)
    ->Repetitions(1);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--target") == 0)
        return runTarget(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--own-clipboard") == 0)
        return runOwner(std::atoi(argv[2]));
    if (argc > 2 && std::strcmp(argv[1], "--disk-writer") == 0)
        return runDiskWriter(argv[2]);
    return bench::runOnPrivateXServer(argc, argv, bench::Desktop::withWindowManager, [](const QByteArray &display) {
        World world(display);
        g_world = &world;
        benchmark::RunSpecifiedBenchmarks();
        g_world = nullptr;
    });
}
