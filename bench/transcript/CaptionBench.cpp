// One recognition update as the panel's caption shows it: a dictation of 10,000 characters grows by
// one word (the live tail becomes final), and the caption applies it, lays it out and paints the
// window. The controller's own share of an update is measured by bench/session.

#include "ui/kit/DarkTheme.h"
#include "ui/transcript/CaptionEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using quorvel::ui::CaptionEditor;
using quorvel::ui::CaptionValue;

QString dictation(qsizetype length)
{
    const QStringList words = {QStringLiteral("сегодня"),     QStringLiteral("мы"), QStringLiteral("обсудили"),
                               QStringLiteral("план"),        QStringLiteral("на"), QStringLiteral("следующую"),
                               QStringLiteral("неделю,"),     QStringLiteral("и"),  QStringLiteral("все"),
                               QStringLiteral("согласились.")};
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += words[i % words.size()] + QLatin1Char(' ');
    text.truncate(length);
    return text;
}

// Paints what the change left dirty, as the event loop does on its next turn (the caption's own layout
// has run by then: the end it follows needs the laid-out height).
void paintDirty(QWidget &window)
{
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
    // Only an exposed window paints: wait until the platform has exposed it.
    while (!window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);

    const QString base = dictation(state.range(0));
    const QString word = QStringLiteral("слово");
    const auto show = [&](const QString &text, const QString &tail) {
        model = text;
        value.tail = tail;
        editor->setValue(value);
    };
    QString text = base;
    show(text, QLatin1Char(' ') + word.left(3));
    window.repaint();
    int grown = 0;
    for (auto _ : state) {
        // The tail becomes final: the text grows by " слово" and the tail goes.
        text += QLatin1Char(' ') + word;
        const auto start = std::chrono::steady_clock::now();
        show(text, QString());
        paintDirty(window);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The next word starts as a tail; every 200 words the caption starts again at its length.
        if (++grown == 200) {
            grown = 0;
            text = base;
        }
        show(text, QLatin1Char(' ') + word.left(3));
        paintDirty(window);
    }
}
// Only the update itself is timed (manual time): the next word's tail and the restarts are set up
// between the timed parts.
BENCHMARK(captionGrowsByOneWord)->Arg(10'000)->Arg(1'000)->UseManualTime()->Unit(benchmark::kMillisecond);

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
