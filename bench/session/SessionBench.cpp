// The controller's own share of the wait after the last words: from the recognition's final result
// to the paste call of a quick dictation, with dependencies that answer at once.
#include "base/DefaultsStore.h"
#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"
#include "engine/session/DictationController.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

namespace quorvel {
namespace {

// Dependencies that answer at once and keep the ends the benchmark drives.
struct InstantDependencies {
    // Every closure that captures `this` points into this object, so it must outlive the
    // controller. In the benchmark it is declared first, so it is destroyed after the controller.
    DictationDependencies record()
    {
        DictationDependencies deps;
        deps.deviceToken = [](std::stop_token) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("token");
        };
        deps.microphoneAccess = [](std::stop_token) -> QCoro::Task<bool> { co_return true; };
        // Each session gets a fresh audio channel whose stop callback finishes the sender, which
        // ends the stream handed to recognize.
        deps.openMicrophone = [](std::optional<QString>) {
            auto [sender, receiver] = Channel<QByteArray>::create();
            return Microphone{std::move(receiver), [sender] { sender.finish(); }};
        };
        // Keeps the sending end of the results channel so the benchmark can push Recognitions
        // itself. The microphone's receiver is ignored. Until this runs, `results` stays empty,
        // and the benchmark spins on that.
        deps.recognize = [this](QString, Channel<QByteArray>::Receiver) {
            auto [sender, receiver] = Channel<Recognition>::create();
            results = sender;
            return std::move(receiver);
        };
        // Pre-increment hands out 1, 2, 3 and so on, so every registration gets a distinct id.
        deps.registerHotKey = [this](HotKey, std::function<void()>) -> std::optional<quint32> { return ++nextKey; };
        deps.unregisterHotKey = [](quint32) {};
        deps.beginActivity = [] { return DictationDependencies::ActivityToken(); };
        deps.endActivity = [](DictationDependencies::ActivityToken) {};
        deps.playSound = [](const QString &) {};
        deps.pasteboard = std::make_shared<MemoryPasteboard>();
        deps.frontmostApp = [] { return std::optional<qint32>(4242); };
        deps.process = [](QString text, ProcessingRequest, std::stop_token) -> QCoro::Task<QString> { co_return text; };
        // The insertion never finishes on its own: the controller waits until the benchmark calls
        // the stored completion.
        deps.insert = [this](QString, std::optional<qint32>, DictationDependencies::InsertCompletion done) {
            insertedAt = std::chrono::steady_clock::now();
            completion = std::move(done);
        };
        deps.signedOut = [] {};
        deps.updateRequired = [] {};
        deps.accessChanged = [] {};
        return deps;
    }

    // Every clear or write bumps the change count. Because the counter starts at 0 and only grows,
    // writeItems and setString report success.
    class MemoryPasteboard : public Pasteboard {
    public:
        qint64 changeCount() const override { return m_count; }
        qint64 clearContents() override { return ++m_count; }
        QList<PasteboardItem> items() const override { return {}; }
        bool writeItems(const QList<PasteboardItem> &) override { return ++m_count > 0; }
        bool setString(const QString &) override { return ++m_count > 0; }

    private:
        qint64 m_count = 0;
    };

    std::optional<Channel<Recognition>::Sender> results;
    std::optional<std::chrono::steady_clock::time_point> insertedAt;
    DictationDependencies::InsertCompletion completion;
    quint32 nextKey = 0;
};

// A single pass without WaitForMoreEvents, so the polling loops below spin rather than block.
void runEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BM_LastRecognitionToInsert(benchmark::State &state)
{
    InstantDependencies fake;
    MemoryDefaultsStore defaults;
    AppSettings settings(defaults, false);
    HistoryStore history(std::nullopt, Clock::system());
    auto badge = std::make_unique<CursorBadge>([](BadgeState &) { return std::unique_ptr<BadgeSurface>(); });
    DictationController controller(history, settings, nullptr, fake.record(), std::move(badge), nullptr);

    // A long dictation of Russian text, growing word by word.
    const QString sentence = QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю. ");
    QString text;
    for (int i = 0; i < 8; ++i)
        text += sentence;

    for (auto _ : state) {
        fake.insertedAt.reset();
        // Each iteration runs a full quick dictation. It waits for recognize to be reached, then
        // pushes partial results every 60 characters with a live tail, then stops the session.
        controller.start(DictationKind::quick);
        while (!fake.results)
            runEvents();
        for (qsizetype end = 60; end < text.size(); end += 60) {
            fake.results->push({text.left(end), QStringLiteral("ещё")});
            runEvents();
        }
        controller.stopSession();

        // The clock covers only the final result (with an empty tail), the end of the channel, and
        // the controller's work up to its insert call.
        const auto start = std::chrono::steady_clock::now();
        fake.results->push({text, QString()});
        fake.results->finish();
        while (!fake.insertedAt)
            runEvents();
        state.SetIterationTime(std::chrono::duration<double>(*fake.insertedAt - start).count());

        // Finishing the insertion and dropping the sender lets the controller close this session
        // during the following event pass, before the next start.
        fake.completion(InsertOutcome::inserted);
        fake.results.reset();
        runEvents();
    }
}
BENCHMARK(BM_LastRecognitionToInsert)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvel

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
