// Microphone capture against the virtual microphone of scripts/with-audio (scripts/bench runs it
// there), fed here at the pace of a real one. Targets: openMicrophone to the first chunk in the channel within 60 ms
// (median), and capture costing at most 1 % of one core per second of audio.
#include "engine/audio/AudioCapture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace quorvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int bytesPerSecond = 32000;

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Speaks into the virtual microphone (48 kHz stereo, as most microphones are) in 10 ms pieces at
// the pace of real audio, while armed.
class Feeder {
public:
    Feeder() : m_path(qEnvironmentVariable("QUORVEL_VIRTUAL_MIC").toStdString())
    {
        m_thread = std::thread([this] { run(); });
    }
    ~Feeder()
    {
        m_running = false;
        m_thread.join();
    }
    bool valid() const { return !m_path.empty(); }
    // Throws away what an earlier round left in the pipe, then starts speaking.
    void arm()
    {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        char sink[4096];
        while (fd >= 0 && ::read(fd, sink, sizeof sink) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
        m_armed = true;
    }
    void disarm() { m_armed = false; }
    double cpuSeconds() const { return m_cpu.load(); }

private:
    void run()
    {
        const int fd = valid() ? ::open(m_path.c_str(), O_WRONLY) : -1;
        const std::string piece(48000 * 4 / 100, '\x11');
        auto next = Clock::now();
        while (m_running && fd >= 0) {
            next += std::chrono::milliseconds(10);
            if (m_armed && ::write(fd, piece.data(), piece.size()) < 0)
                break;
            m_cpu = ::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            std::this_thread::sleep_until(next);
        }
        if (fd >= 0)
            ::close(fd);
    }

    std::string m_path;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_armed{false};
    std::atomic<double> m_cpu{0};
    std::thread m_thread;
};

Feeder &feeder()
{
    static Feeder instance;
    return instance;
}

bool ready(benchmark::State &state)
{
    if (feeder().valid())
        return true;
    state.SkipWithError("no virtual microphone: run under scripts/with-audio --silent");
    return false;
}

struct Reading {
    qint64 bytes = 0;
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
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->ended = true;
}

// Sleeps between events, so that the measured CPU time is the capture's and not a polling loop's.
bool runUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(std::chrono::seconds(10));
    QTimer wakeUp;
    wakeUp.start(100);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

// The argument is the capture period in milliseconds: the shipped one, and a longer one to show
// what fewer wake-ups save.
CaptureTimings timings(const benchmark::State &state)
{
    CaptureTimings timings;
    timings.period = std::chrono::milliseconds(state.range(0));
    return timings;
}

void endCapture(Microphone &microphone, const std::shared_ptr<Reading> &reading, benchmark::State &state)
{
    microphone.stop();
    if (!runUntil([&] { return reading->ended; }) || reading->error)
        state.SkipWithError("the capture did not end normally");
}

void BM_OpenMicrophoneToFirstChunk(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        feeder().arm();
        const auto start = Clock::now();
        Microphone microphone = openMicrophone(std::nullopt, timings(state));
        auto reading = std::make_shared<Reading>();
        readAll(std::move(microphone.audio), reading);
        const bool arrived = runUntil([&] { return reading->bytes > 0 || reading->ended; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        feeder().disarm();
        if (!arrived || reading->bytes == 0) {
            state.SkipWithError("no chunk arrived: run under scripts/with-audio");
            return;
        }
        endCapture(microphone, reading, state);
    }
}
BENCHMARK(BM_OpenMicrophoneToFirstChunk)
    ->Arg(CaptureTimings().period.count())
    ->Arg(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The process's CPU time while two seconds of audio are captured and read, less the feeder's.
void BM_CaptureCpuPerSecondOfAudio(benchmark::State &state)
{
    if (!ready(state))
        return;
    double percent = 0;
    for (auto _ : state) {
        feeder().arm();
        Microphone microphone = openMicrophone(std::nullopt, timings(state));
        auto reading = std::make_shared<Reading>();
        readAll(std::move(microphone.audio), reading);
        if (!runUntil([&] { return reading->bytes > 0 || reading->ended; })) {
            state.SkipWithError("no chunk arrived");
            return;
        }
        const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double feeding = feeder().cpuSeconds();
        const qint64 firstBytes = reading->bytes;
        runUntil([&] { return reading->bytes - firstBytes >= 2 * bytesPerSecond; });
        const double used = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) - (feeder().cpuSeconds() - feeding);
        const double audioSeconds = double(reading->bytes - firstBytes) / bytesPerSecond;
        percent = 100.0 * used / audioSeconds;
        feeder().disarm();
        endCapture(microphone, reading, state);
    }
    state.counters["cpu_percent_of_core"] = percent;
}
BENCHMARK(BM_CaptureCpuPerSecondOfAudio)
    ->Arg(CaptureTimings().period.count())
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
