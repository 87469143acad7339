// The application from its start, the real `quorvel` program on an X server of the benchmark's own with
// a window manager and a tray host (trayer), the keyring of scripts/with-keyring (a token stored there before), a full
// history (100 records with versions) and the development backend in this process answering at once.
// scripts/bench runs it under scripts/with-keyring and scripts/with-audio --silent.
//
// Targets (medians):
// - start to ready (tray icon shown, hot keys grabbed, token loaded from the keyring, history loaded,
//   event loop idle: the program's "Ready:" line): at most 100 ms, and at most 1.5 times the floor, a
//   bare Qt program built into this benchmark (tray icon, hidden frameless panel of twenty labels,
//   Qt Multimedia linked, a libpulse context opened) measured in the same run. Both are timed from
//   the moment the process is started to the line arriving here, so both pay fork, exec and loading.
//   rss_mb: the resident memory at ready.
// - resident memory after start and one quick dictation (Alt+R held for a second of audio from a
//   timer-driven microphone), the panel hidden: at most 40 MB; the log names what the megabytes over
//   the floor are, mapping by mapping.
// - wake-ups of the whole program while idle with the panel hidden, counted over 30 s (voluntary and
//   involuntary context switches of every thread): at most one a second; the log names the threads
//   that woke.
#include "FloorProgram.h"
#include "TimerMicrophone.h"
#include "support/DevelopmentToken.h"
#include "support/FullHistory.h"
#include "support/PrivateXServerMain.h"
#include "support/RunUntil.h"

#include "BuildConfig.h"
#include "DevServer.h"
#include "OtherXClient.h"
#include "Recognizer.h"
#include "StreamingRecognitionHandler.h"
#include "base/FileDefaultsStore.h"
#include "core/api/DeviceIdentifier.h"
#include "core/api/QuorvelAPI.h"
#include "core/history/HistoryCodec.h"
#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"
#include "platform/linux/KeychainTokenStorage.h"
#include "platform/x11/X11KeyCodes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace quorvel;
using namespace std::chrono_literals;
using quorvel::bench::runUntil;

namespace {

// How long the program is watched while idle.
constexpr std::chrono::seconds idleWindow{30};

// A field of /proc/<pid>/<file>, in the form "Name:\t123 kB".
std::optional<qint64> procField(const QString &path, const QByteArray &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return std::nullopt;
}

// One started program and what it printed.
class Child {
public:
    Child(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, &m_process, [this] { m_output += m_process.readAll(); });
        m_started = std::chrono::steady_clock::now();
        m_process.start(program, arguments);
    }
    ~Child()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    // The time from the start to `text` in the output; none when it did not come.
    std::optional<std::chrono::duration<double>> waitFor(const QByteArray &text, std::chrono::milliseconds limit = 20s)
    {
        if (!runUntil([&] { return m_output.contains(text); }, limit))
            return std::nullopt;
        return std::chrono::steady_clock::now() - m_started;
    }
    double residentMegabytes() const
    {
        return double(procField(QStringLiteral("/proc/%1/status").arg(m_process.processId()), "VmRSS").value_or(0)) /
               1024.0;
    }
    // Every time a thread of the program was taken off the processor: it slept and woke, or was
    // preempted. Summed over the threads alive now, each over its whole life, by thread id.
    QMap<QString, qint64> threadSwitches() const
    {
        QMap<QString, qint64> switches;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(m_process.processId());
        for (const QString &thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString path = tasks + u'/' + thread + QStringLiteral("/status");
            switches[thread] = procField(path, "voluntary_ctxt_switches").value_or(0) +
                               procField(path, "nonvoluntary_ctxt_switches").value_or(0);
        }
        return switches;
    }
    // Resident kB by what is mapped: a file by its name, the heap, anonymous memory, stacks.
    QMap<QString, qint64> residentByMapping() const
    {
        QMap<QString, qint64> resident;
        QFile smaps(QStringLiteral("/proc/%1/smaps").arg(m_process.processId()));
        if (!smaps.open(QIODevice::ReadOnly))
            return resident;
        QString current;
        for (const QByteArray &line : smaps.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            if (QChar::fromLatin1(line.at(0)).isDigit() || (line.at(0) >= 'a' && line.at(0) <= 'f')) {
                const QList<QByteArray> fields = line.simplified().split(' ');
                current = fields.size() >= 6 ? QString::fromUtf8(fields.mid(5).join(' ')).section(u'/', -1)
                                             : QStringLiteral("[anon]");
                if (current.startsWith(QStringLiteral("[stack")))
                    current = QStringLiteral("[stacks]");
            } else if (line.startsWith("Rss:")) {
                resident[current] += line.mid(4).trimmed().split(' ').first().toLongLong();
            }
        }
        return resident;
    }
    QString mainThread() const { return QString::number(m_process.processId()); }
    QString threadName(const QString &thread) const
    {
        QFile comm(QStringLiteral("/proc/%1/task/%2/comm").arg(m_process.processId()).arg(thread));
        return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : thread;
    }
    const QByteArray &output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
    std::chrono::steady_clock::time_point m_started;
};

// What every run shares: the backend, the account's token in the keyring, the home with the history,
// the tray host and the keyboard.
class World {
public:
    explicit World(const QByteArray &display) : m_keyboard(display)
    {
        m_server.listen();
        m_server.setRecognitionHandler(new devserver::StreamingRecognitionHandler(
            [] { return std::unique_ptr<devserver::Recognizer>(new devserver::ScriptedRecognizer()); }));
        m_trayHost.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        if (!m_trayHost.waitForStarted(5000))
            m_failure = QStringLiteral("no tray host (package trayer)");
        QDir().mkpath(dataFolder());
        QFile history(QDir(dataFolder()).filePath(QStringLiteral("history.json")));
        if (!history.open(QIODevice::WriteOnly) || history.write(bench::fullHistory()) <= 0)
            m_failure = QStringLiteral("the history could not be written");
        history.close();
        if (!m_microphone.isOpen())
            m_failure = QStringLiteral("no timer microphone: run under scripts/with-audio --silent");
        // The program records from the timer microphone, as from a microphone that gives audio.
        FileDefaultsStore defaults(
            m_home.filePath(QStringLiteral("config/Quorvel/%1.json").arg(QString::fromUtf8(build::bundleIdentifier))));
        AppSettings(defaults).setMicrophoneUID(TimerMicrophone::name());
        if (m_failure.isEmpty() && !storeToken())
            m_failure = QStringLiteral("no token in the keyring: run under scripts/with-keyring");
    }
    ~World()
    {
        m_trayHost.kill();
        m_trayHost.waitForFinished(5000);
    }

    const QString &failure() const { return m_failure; }
    QString dataFolder() const { return m_home.filePath(QStringLiteral("data/Quorvel")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QUORVEL_API_BASE_URL"), m_server.baseURL().toString());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    std::unique_ptr<Child> startProgram() const
    {
        return std::make_unique<Child>(QStringLiteral(QUORVEL_PROGRAM), QStringList(), environment());
    }
    std::unique_ptr<Child> startFloor() const
    {
        return std::make_unique<Child>(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--floor")},
                                       environment());
    }

    // Alt+R held while the microphone gives a second of audio, then let go: one quick dictation.
    bool dictate(Child &program)
    {
        const quint8 option = x11::xKeyCodeForKeyCode(58).value_or(0);
        const quint8 r = x11::xKeyCodeForKeyCode(15).value_or(0);
        m_keyboard.press(option);
        m_keyboard.press(r);
        const bool recorded = program.waitFor("Dictation: recording").has_value();
        QDeadlineTimer second(1s);
        runUntil([&] { return second.hasExpired(); }, 2s);
        m_keyboard.release(r);
        m_keyboard.release(option);
        return recorded && program.waitFor("Insertion: ").has_value();
    }

private:
    bool storeToken() { return bench::storeDevelopmentToken(m_network, m_server.baseURL()); }

    QTemporaryDir m_home;
    devserver::DevServer m_server;
    QNetworkAccessManager m_network;
    QProcess m_trayHost;
    test::OtherXClient m_keyboard;
    TimerMicrophone m_microphone;
    QString m_failure;
};

World *g_world = nullptr;

bool ready(benchmark::State &state)
{
    if (!g_world->failure().isEmpty()) {
        state.SkipWithError(g_world->failure().toUtf8().constData());
        return false;
    }
    return true;
}

void startToReady(benchmark::State &state, bool floor)
{
    if (!ready(state))
        return;
    double rss = 0;
    for (auto _ : state) {
        std::unique_ptr<Child> child = floor ? g_world->startFloor() : g_world->startProgram();
        const auto elapsed = child->waitFor("Ready: ");
        if (!elapsed) {
            state.SkipWithError(("no \"Ready:\" line: " + child->output().right(600)).constData());
            return;
        }
        state.SetIterationTime(elapsed->count());
        rss = child->residentMegabytes();
    }
    state.counters["rss_mb"] = rss;
}

void BM_StartToReady_Floor(benchmark::State &state)
{
    startToReady(state, true);
}
BENCHMARK(BM_StartToReady_Floor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartToReady_Quorvel(benchmark::State &state)
{
    startToReady(state, false);
}
BENCHMARK(BM_StartToReady_Quorvel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ResidentMemoryAfterOneDictation(benchmark::State &state)
{
    if (!ready(state))
        return;
    double rss = 0;
    double floorRss = 0;
    for (auto _ : state) {
        std::unique_ptr<Child> program = g_world->startProgram();
        if (!program->waitFor("Ready: signed in") || !g_world->dictate(*program)) {
            const QByteArray why = "the dictation did not run: " + program->output().right(600);
            qWarning("%s", why.constData());
            state.SkipWithError(why.constData());
            return;
        }
        // The badge's delayed hide, the clipboard given back and the free memory returned (3 s after the
        // dictation) settle first.
        QDeadlineTimer settle(4s);
        runUntil([&] { return settle.hasExpired(); }, 5s);
        rss = program->residentMegabytes();
        state.SetIterationTime(rss);
        // What the megabytes over the bare program are: resident memory by mapping, the floor's
        // subtracted (the floor measured ready, in this run).
        std::unique_ptr<Child> floor = g_world->startFloor();
        if (floor->waitFor("Ready: ")) {
            const QMap<QString, qint64> mine = program->residentByMapping();
            const QMap<QString, qint64> bare = floor->residentByMapping();
            floorRss = floor->residentMegabytes();
            QList<std::pair<qint64, QString>> over;
            for (auto each = mine.cbegin(); each != mine.cend(); ++each)
                over.append({each.value() - bare.value(each.key(), 0), each.key()});
            std::sort(over.begin(), over.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
            QStringList lines;
            for (qsizetype i = 0; i < std::min<qsizetype>(over.size(), 14); ++i)
                lines << QStringLiteral("%1 %2 kB").arg(over[i].second).arg(over[i].first);
            qInfo("resident after one dictation %.1f MB, the floor %.1f MB; over the floor by mapping: %s", rss,
                  floorRss, qPrintable(lines.join(", ")));
        }
    }
    state.counters["rss_mb"] = rss;
    state.counters["floor_rss_mb"] = floorRss;
}
BENCHMARK(BM_ResidentMemoryAfterOneDictation)->UseManualTime()->Iterations(1)->Repetitions(3);

void BM_IdleWakeupsPerSecond(benchmark::State &state)
{
    if (!ready(state))
        return;
    double perSecond = 0;
    double mainPerSecond = 0;
    qsizetype threads = 0;
    for (auto _ : state) {
        std::unique_ptr<Child> program = g_world->startProgram();
        if (!program->waitFor("Ready: signed in")) {
            state.SkipWithError(("no start: " + program->output().right(600)).constData());
            return;
        }
        QDeadlineTimer settle(1s);
        runUntil([&] { return settle.hasExpired(); }, 2s);
        // Every thread counts: one born during the window counts from its birth; one that ended during
        // it cannot be read any more and is named in a warning (none should, while idle).
        const QMap<QString, qint64> before = program->threadSwitches();
        QDeadlineTimer window(idleWindow);
        runUntil([&] { return window.hasExpired(); }, idleWindow + 1s);
        const QMap<QString, qint64> after = program->threadSwitches();
        qint64 total = 0;
        QStringList busiest;
        for (auto each = after.cbegin(); each != after.cend(); ++each) {
            const qint64 switches = each.value() - before.value(each.key(), 0);
            total += switches;
            if (switches > 0)
                busiest << QStringLiteral("%1 %2").arg(program->threadName(each.key())).arg(switches);
        }
        // Who woke, for the closing note.
        qInfo("idle wake-ups over %llds by thread: %s", qlonglong(idleWindow.count()), qPrintable(busiest.join(", ")));
        for (auto each = before.cbegin(); each != before.cend(); ++each) {
            if (!after.contains(each.key()))
                qWarning("a thread ended while the program was idle: %s", qPrintable(each.key()));
        }
        const double seconds = std::chrono::duration<double>(idleWindow).count();
        perSecond = double(total) / seconds;
        mainPerSecond = double(after.value(program->mainThread()) - before.value(program->mainThread())) / seconds;
        threads = after.size();
        state.SetIterationTime(perSecond);
    }
    state.counters["wakeups_per_s"] = perSecond;
    state.counters["main_thread_wakeups_per_s"] = mainPerSecond;
    state.counters["threads"] = double(threads);
}
BENCHMARK(BM_IdleWakeupsPerSecond)->UseManualTime()->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0)
        return runFloorProgram(argc, argv);
    return bench::runOnPrivateXServer(argc, argv, bench::Desktop::withWindowManager, [](const QByteArray &display) {
        World world(display);
        g_world = &world;
        benchmark::RunSpecifiedBenchmarks();
        g_world = nullptr;
    });
}
