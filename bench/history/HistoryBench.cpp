// Loading and saving a full history: 100 records with 5 versions each, every text 500 characters of
// Russian prose. Targets: a load and a save each under 5 ms (median), and a save costing at most three
// times a plain write of the same bytes.
#include "core/history/HistoryCodec.h"
#include "core/history/HistoryFile.h"
#include "core/history/HistoryStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

QString prose(int seed)
{
    static const QString sentences[] = {
        QStringLiteral("Договорились встретиться в четверг в половине третьего, чтобы обсудить план на квартал. "),
        QStringLiteral("Нужно ещё раз проверить расчёты, потому что цифры в отчёте не сходятся с таблицей «Итоги». "),
        QStringLiteral("Напомни, пожалуйста, Марии про счёт за октябрь — он до сих пор не оплачен.\n"),
        QStringLiteral("Ну, в общем, идея такая: сначала собираем отзывы, потом решаем, что менять. "),
        QStringLiteral("Сделай текст короче и убери повторы; тон оставь дружелюбным, но деловым. "),
    };
    QString text;
    for (int i = seed; text.size() < 500; ++i)
        text += sentences[i % 5];
    text.truncate(500);
    return text;
}

QList<Transcript> fullHistory()
{
    QList<Transcript> items;
    for (int r = 0; r < HistoryStore::maximumCount; ++r) {
        Transcript transcript{
            QUuid::createUuid(), Timestamp{789000000.0 + r * 37.123}, prose(r), 12.5 + r, {}, {}, false};
        for (int v = 0; v < 5; ++v) {
            transcript.versions.append(Version{QUuid::createUuid(), Timestamp{789000100.0 + r * 37.123 + v},
                                               v % 2 ? QStringLiteral("cleanup") : QStringLiteral("prompt"),
                                               std::nullopt, prose(r + v + 1)});
        }
        transcript.selectedVersionID = transcript.versions.last().id;
        items.append(transcript);
    }
    return items;
}

struct Fixture {
    QTemporaryDir folder;
    QByteArray bytes = *encodeHistory(fullHistory());

    Fixture()
    {
        QFile file(folder.filePath(QStringLiteral("history.json")));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void loadHistory(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        HistoryStore store(f.folder.path(), Clock::system());
        benchmark::DoNotOptimize(store.items().size());
        if (store.items().size() != HistoryStore::maximumCount || store.problem())
            state.SkipWithError("the history did not load whole");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void saveHistory(benchmark::State &state)
{
    Fixture &f = fixture();
    HistoryStore store(f.folder.path(), Clock::system());
    for (auto _ : state) {
        // Deleting an identifier no record has rewrites the whole file and changes nothing else.
        store.deleteTranscript(QUuid());
    }
    if (store.problem())
        state.SkipWithError("saving failed");
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

// The yardstick for saving: the same bytes written with a plain truncating write.
void plainWrite(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString path = f.folder.filePath(QStringLiteral("plain.json"));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(f.bytes);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

// The atomic replacement alone (temporary file, write, sync, rename), to tell it from the encoding.
void replaceFileOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    const HistoryFile file(f.folder.filePath(QStringLiteral("replaced")));
    for (auto _ : state) {
        if (file.write(f.bytes))
            state.SkipWithError("writing failed");
    }
}

void decodeOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeHistory(f.bytes));
}

// A full history whose first record holds a number the fast reader cannot hold: every element is then
// parsed on its own.
void decodeWithAHugeNumber(benchmark::State &state)
{
    Fixture &f = fixture();
    QByteArray bytes = f.bytes;
    bytes.insert(bytes.indexOf(',') + 1, R"("n":1e400,)");
    for (auto _ : state) {
        const DecodedHistory decoded = decodeHistory(bytes);
        if (decoded.items.size() != HistoryStore::maximumCount - 1)
            state.SkipWithError("more than the one record was lost");
        benchmark::DoNotOptimize(decoded.items.size());
    }
}

void encodeOnly(benchmark::State &state)
{
    const QList<Transcript> items = fullHistory();
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeHistory(items));
}

} // namespace

BENCHMARK(loadHistory)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(saveHistory)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(plainWrite)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(replaceFileOnly)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(decodeOnly)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(decodeWithAHugeNumber)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(encodeOnly)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
