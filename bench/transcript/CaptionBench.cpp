// One recognition update as the panel's caption shows it: a dictation of 10,000 characters grows by
// one word (the live tail becomes final), and the caption applies it, lays it out and paints the
// window. The controller's own share of an update is measured by bench/session.

#include "ui/kit/DarkTheme.h"
#include "ui/transcript/CaptionEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

using quorvel::ui::CaptionEditor;
using quorvel::ui::CaptionValue;

QString dictation(qsizetype length)
{
    const QStringList words = {QStringLiteral("сегодня"), QStringLiteral("мы"), QStringLiteral("обсудили"),
                               QStringLiteral("план"), QStringLiteral("на"), QStringLiteral("следующую"),
                               QStringLiteral("неделю,"), QStringLiteral("и"), QStringLiteral("все"),
                               QStringLiteral("согласились.")};
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += words[i % words.size()] + QLatin1Char(' ');
    text.truncate(length);
    return text;
}

void captionGrowsByOneWord(benchmark::State &state)
{
    QWidget window;
    QString model;
    CaptionValue value;
    value.text = {[&model] { return model; }, [&model](const QString &text) { model = text; }};
    value.followsEnd = true;
    value.topInset = 22;
    auto *editor = new CaptionEditor(value, &window);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(editor);
    window.resize(480, 420);
    window.show();

    const QString base = dictation(state.range(0));
    const QString word = QStringLiteral("слово");
    const auto show = [&](const QString &text, const QString &tail) {
        model = text;
        value.tail = tail;
        editor->setValue(value);
    };
    show(base, QLatin1Char(' ') + word.left(3));
    window.repaint();
    for (auto _ : state) {
        // The tail becomes final: the text grows by " слово" and the tail goes.
        show(base + QLatin1Char(' ') + word, QString());
        editor->document()->documentLayout()->documentSize();
        window.repaint();
        state.PauseTiming();
        show(base, QLatin1Char(' ') + word.left(3));
        window.repaint();
        state.ResumeTiming();
    }
}
// 10,000 characters is the target's case; 1,000 shows how the cost follows the paragraph's length.
BENCHMARK(captionGrowsByOneWord)->Arg(10'000)->Arg(1'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quorvel::ui::applyDarkTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
