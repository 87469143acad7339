// The end of a dictation's recognition: from the moment the server sends its last message (the one
// that says it has finished) to the moment the consumer holds the last Recognition, through the
// whole client (socket, attempt, retry driver). Target: at most 2 ms median with a local server
// that answers at once.
#include "DevServer.h"
#include "StreamingRecognitionHandler.h"
#include "core/api/QuorvelAPI.h"
#include "engine/recognition/RecognitionDriver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

using namespace quorvel;
using Clock = std::chrono::steady_clock;

namespace {

struct Finish {
    Clock::time_point lastSent;
    Clock::time_point lastDelivered;
    bool done = false;
};

QCoro::Task<void> consume(std::shared_ptr<RecognitionStream> stream, std::shared_ptr<Finish> finish)
{
    try {
        while (true) {
            auto reading = stream->next();
            const std::optional<Recognition> value = co_await reading;
            if (!value)
                break;
            finish->lastDelivered = Clock::now();
        }
    } catch (...) {
    }
    finish->done = true;
}

void finishedToLastResult(benchmark::State &state)
{
    devserver::DevServer server;
    server.listen(0);
    auto *handler = new devserver::StreamingRecognitionHandler(
        [] { return std::unique_ptr<devserver::Recognizer>(new devserver::ScriptedRecognizer()); });
    server.setRecognitionHandler(handler);
    const devserver::DevAccount account = devserver::DevServer::defaultAccount();
    const QString token = std::get<devserver::AccountRegistry::Issued>(
                              server.accounts().login(account.email, account.password, QStringLiteral("BENCH")))
                              .token;
    const QuorvelAPI api(nullptr, QuorvelAPI::Options{server.baseURL(), std::chrono::seconds(75)});
    const RecognitionAttemptFactory attempts =
        recognitionAttempts(RecognitionSocket::Request{api.transcribeURL(), token, QStringLiteral("1.0")});

    std::shared_ptr<Finish> finish;
    QObject::connect(handler, &devserver::StreamingRecognitionHandler::recordChanged, handler,
                     [handler, &finish](qsizetype index) {
                         const auto &sent = handler->records().at(index).sent;
                         // Only the send counts: later changes (the close) leave the record as it is.
                         if (finish && finish->lastSent == Clock::time_point() && !sent.isEmpty() &&
                             sent.last().contains("\"finished\":true"))
                             finish->lastSent = Clock::now();
                     });

    std::vector<double> latencies;
    const QByteArray chunk(3200, '\x11');
    for (auto _ : state) {
        finish = std::make_shared<Finish>();
        auto [microphone, audio] = Channel<QByteArray>::create();
        consume(std::make_shared<RecognitionStream>(driveRecognition(std::move(audio), attempts)), finish);
        for (int i = 0; i < 10; ++i)
            microphone.push(chunk);
        microphone.finish();
        QDeadlineTimer limit(std::chrono::seconds(10));
        while (!finish->done && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        const std::chrono::duration<double> latency = finish->lastDelivered - finish->lastSent;
        state.SetIterationTime(latency.count());
        latencies.push_back(latency.count() * 1000.0);
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies.empty() ? 0.0 : latencies[latencies.size() / 2];
}

// The client's share of a dictation's CPU: a minute of audio in 0.1 s chunks through the relay, the
// attempt and the socket, with the in-process server's receiving and answering counted too (so an
// upper bound). Target: at most 1 % of one core per second of audio, capture included.
void relayAndSendCpu(benchmark::State &state)
{
    devserver::DevServer server;
    server.listen(0);
    server.setRecognitionHandler(new devserver::StreamingRecognitionHandler(
        [] { return std::unique_ptr<devserver::Recognizer>(new devserver::ScriptedRecognizer()); }));
    const devserver::DevAccount account = devserver::DevServer::defaultAccount();
    const QString token = std::get<devserver::AccountRegistry::Issued>(
                              server.accounts().login(account.email, account.password, QStringLiteral("BENCH")))
                              .token;
    const QuorvelAPI api(nullptr, QuorvelAPI::Options{server.baseURL(), std::chrono::seconds(75)});
    const RecognitionAttemptFactory attempts =
        recognitionAttempts(RecognitionSocket::Request{api.transcribeURL(), token, QStringLiteral("1.0")});

    constexpr int chunks = 600;
    const QByteArray chunk(3200, '\x11');
    double cpuSeconds = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        auto finish = std::make_shared<Finish>();
        auto [microphone, audio] = Channel<QByteArray>::create();
        consume(std::make_shared<RecognitionStream>(driveRecognition(std::move(audio), attempts)), finish);
        for (int i = 0; i < chunks; ++i)
            microphone.push(chunk);
        microphone.finish();
        QDeadlineTimer limit(std::chrono::seconds(30));
        while (!finish->done && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        cpuSeconds += double(std::clock() - start) / CLOCKS_PER_SEC;
    }
    const double audioSeconds = double(state.iterations()) * chunks * 0.1;
    state.counters["cpu_percent_per_audio_second"] = 100.0 * cpuSeconds / audioSeconds;
}

} // namespace

BENCHMARK(relayAndSendCpu)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(finishedToLastResult)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
