// Microphone capture against a timer-driven microphone (a null sink's monitor remapped as a source,
// which hands over audio on the server's clock in the fragments the stream asks for, as an ALSA
// microphone does), inside the private sound server of scripts/with-audio (scripts/bench runs it
// there). Targets: capture at most 0.7 % of a core in the application and 1 % in the sound server per
// second of audio, at most 25 wake-ups a second; open to the first chunk within 30 ms; stop to the
// end of the channel within 5 ms plus the audio the server still held. The same figures for a
// QAudioSource reading 20 ms periods, what capture was built on before, are reported beside them.
#include "engine/audio/AudioCapture.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

using namespace quorvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int bytesPerSecond = 32000;
const QString microphoneName = QStringLiteral("alsa_input.pci-bench.timer");

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

long voluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// The CPU seconds the private sound server has used: the pulseaudio process whose runtime folder
// is ours.
qint64 serverPid()
{
    const QByteArray runtime = qgetenv("PULSE_RUNTIME_PATH");
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!runtime.isEmpty() && cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray line = cmdline.readAll();
            if (line.startsWith("pulseaudio") && line.contains(runtime))
                return entry.toLongLong();
        }
    }
    return 0;
}

double serverCpuSeconds()
{
    static const qint64 pid = serverPid();
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (pid == 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(')').last().split(' ');
    // After the name: state is field 1; utime and stime are fields 12 and 13.
    return double(fields.value(12).toLongLong() + fields.value(13).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

bool makeMicrophone()
{
    static const bool made = [] {
        const auto pactl = [](const QStringList &arguments) {
            QProcess process;
            process.start("pactl", arguments);
            return process.waitForFinished(10000) && process.exitCode() == 0;
        };
        return pactl({"load-module", "module-null-sink", "sink_name=bench_speaker", "format=s16le", "rate=16000",
                      "channels=1"}) &&
               pactl({"load-module", "module-remap-source", "source_name=" + microphoneName,
                      "master=bench_speaker.monitor", "format=s16le", "rate=16000", "channels=1", "remix=no"});
    }();
    return made;
}

bool ready(benchmark::State &state)
{
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER") && makeMicrophone())
        return true;
    state.SkipWithError("no private sound server: run under scripts/with-audio --silent");
    return false;
}

struct Reading {
    qint64 bytes = 0;
    int chunks = 0;
    bool ended = false;
    std::exception_ptr error;
};

QCoro::Task<void> readAll(Channel<QByteArray>::Receiver audio, std::shared_ptr<Reading> out)
{
    try {
        while (true) {
            std::optional<QByteArray> chunk = co_await audio.next();
            if (!chunk)
                break;
            out->bytes += chunk->size();
            ++out->chunks;
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->ended = true;
}

// Sleeps between events, so that the measured CPU time is the capture's and not a polling loop's.
bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QDeadlineTimer deadline(limit);
    QTimer wakeUp;
    wakeUp.start(int(std::min<qint64>(limit.count(), 1000)));
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

void BM_OpenToFirstChunk(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        const auto start = Clock::now();
        Microphone microphone = openMicrophone(microphoneName);
        auto reading = std::make_shared<Reading>();
        readAll(std::move(microphone.audio), reading);
        const bool arrived = runUntil([&] { return reading->bytes > 0 || reading->ended; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        microphone.stop();
        if (!arrived || reading->bytes == 0 || !runUntil([&] { return reading->ended; })) {
            state.SkipWithError("no chunk arrived");
            return;
        }
    }
}
BENCHMARK(BM_OpenToFirstChunk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// From stop() to the end of the channel, a second into a capture with 100 ms fragments.
void BM_StopToChannelEnd(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        Microphone microphone = openMicrophone(microphoneName);
        auto reading = std::make_shared<Reading>();
        readAll(std::move(microphone.audio), reading);
        runUntil([&] { return reading->bytes >= bytesPerSecond || reading->ended; });
        const auto start = Clock::now();
        microphone.stop();
        const bool ended = runUntil([&] { return reading->ended; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!ended || reading->error) {
            state.SkipWithError("the capture did not end normally");
            return;
        }
    }
}
BENCHMARK(BM_StopToChannelEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Per second of audio after the first chunk: the application's CPU, the sound server's CPU and the
// application's voluntary context switches (all threads).
struct Cost {
    double appPercent = 0;
    double serverPercent = 0;
    double wakeups = 0;
};

Cost measure(const std::function<qint64()> &bytes)
{
    const double app = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double server = serverCpuSeconds();
    const long switches = voluntarySwitches();
    const qint64 first = bytes();
    runUntil([&] { return bytes() - first >= 3 * bytesPerSecond; });
    const double seconds = double(bytes() - first) / bytesPerSecond;
    return Cost{100.0 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - app) / seconds,
                100.0 * (serverCpuSeconds() - server) / seconds, double(voluntarySwitches() - switches) / seconds};
}

void report(benchmark::State &state, const Cost &cost)
{
    state.counters["app_cpu_percent"] = cost.appPercent;
    state.counters["server_cpu_percent"] = cost.serverPercent;
    state.counters["wakeups_per_s"] = cost.wakeups;
}

void BM_CaptureCostPerSecondOfAudio(benchmark::State &state)
{
    if (!ready(state))
        return;
    Cost cost;
    for (auto _ : state) {
        Microphone microphone = openMicrophone(microphoneName);
        auto reading = std::make_shared<Reading>();
        readAll(std::move(microphone.audio), reading);
        if (!runUntil([&] { return reading->chunks >= 2 || reading->ended; })) {
            state.SkipWithError("no chunk arrived");
            return;
        }
        cost = measure([&] { return reading->bytes; });
        microphone.stop();
        runUntil([&] { return reading->ended; });
    }
    report(state, cost);
}
BENCHMARK(BM_CaptureCostPerSecondOfAudio)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with a QAudioSource reading 20 ms periods on the main thread.
void BM_QAudioSourceCostPerSecondOfAudio(benchmark::State &state)
{
    if (!ready(state))
        return;
    Cost cost;
    for (auto _ : state) {
        QAudioDevice device;
        runUntil([&] {
            for (const QAudioDevice &input : QMediaDevices::audioInputs()) {
                if (input.id() == microphoneName.toUtf8())
                    device = input;
            }
            return !device.isNull();
        });
        QAudioFormat format;
        format.setSampleRate(16000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        QAudioSource source(device, format);
        source.setBufferSize(bytesPerSecond / 50);
        QIODevice *input = source.start();
        if (!input) {
            state.SkipWithError("QAudioSource did not start");
            return;
        }
        qint64 bytes = 0;
        QByteArray buffer(bytesPerSecond, Qt::Uninitialized);
        QObject::connect(input, &QIODevice::readyRead, input,
                         [&] { bytes += std::max<qint64>(0, input->read(buffer.data(), buffer.size())); });
        runUntil([&] { return bytes > 0; });
        cost = measure([&] { return bytes; });
        source.stop();
    }
    report(state, cost);
}
BENCHMARK(BM_QAudioSourceCostPerSecondOfAudio)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
