// A whole dictation by the dictation key, live: an X server of the benchmark's own with a window
// manager, a timer-driven microphone in the sound server of scripts/with-audio --silent and a session
// bus with the accessibility bus (scripts/bench runs it inside scripts/with-audio --silent and
// scripts/with-session-bus), the development backend in this process answering at once, and another
// program's text on the clipboard (this executable started again to own it).
//
// Targets (medians):
// - from the press of the dictation key to the first audio chunk leaving the microphone, the token
//   already loaded: at most 100 ms. Where the time goes: the key's press reaching the controller
//   (step1, ends when it is starting), the session up to opening the microphone (step2), the sound
//   server's first chunk (step3), and that chunk reaching the backend (step4); press_to_recording is
//   when the controller shows the recording.
// - from the key's release after a held (quick) dictation to the paste keystroke posted, no modifier
//   held: at most 20 ms plus the backend's own end-of-audio answer time (backend_answer: the end of
//   the audio reaching the recognizer -> the message with "finished": true sent). The headline
//   less that answer is release_to_paste_less_backend; release_to_end_of_audio and finished_to_paste
//   are the parts before and after the backend. Step by step: the release reaching the session, which
//   asks the microphone to stop (step1), the microphone's audio ending on the main thread (step2: the
//   capture hands over the audio the server still held first; finishing_work is the controller's own
//   work meanwhile, giving the mode keys back and showing the badge's processing), the end of the
//   audio reaching the backend (step3), the backend's last message ending the results at the
//   controller (step4), the controller's ending up to its insert call (step5: the record is saved
//   first), and the inserter up to the posted keystroke (step6: modifiers, focused field, saving the
//   other program's clipboard, writing the text).
//
// Each counter is the median of its repetition's iterations, in milliseconds. The headline time is
// Google Benchmark's mean of the repetition's iterations.
#include "ClipboardOwnerProcess.h"
#include "DictationWorld.h"
#include "TimerMicrophone.h"
#include "support/PrivateXServerMain.h"

#include "Recognizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

DictationWorld *theWorld = nullptr;
TimerMicrophone *theMicrophone = nullptr;

// The world, or a reason to skip.
DictationWorld *world(benchmark::State &state)
{
    if (!theMicrophone || !theMicrophone->isOpen()) {
        state.SkipWithError("no sound server: run under scripts/with-audio --silent");
        return nullptr;
    }
    if (!theWorld || !theWorld->failure().isEmpty()) {
        const QString why = theWorld ? theWorld->failure() : QStringLiteral("no world");
        state.SkipWithError(why.toStdString().c_str());
        return nullptr;
    }
    return theWorld;
}

// Milliseconds per named step; each becomes a counter holding its median.
class Breakdown {
public:
    void add(const std::string &name, double milliseconds) { m_samples[name].push_back(milliseconds); }
    void report(benchmark::State &state)
    {
        for (auto &[name, samples] : m_samples) {
            std::sort(samples.begin(), samples.end());
            const size_t middle = samples.size() / 2;
            state.counters[name] = samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
        }
    }

private:
    std::map<std::string, std::vector<double>> m_samples;
};

bool failed(DictationWorld &w)
{
    return w.controller().phase().kind == DictationPhase::Kind::error;
}

// Ends the dictation the iteration left running, then lets go of the key, so the next press starts
// from rest.
bool cancelAndLetGo(DictationWorld &w)
{
    w.controller().cancel();
    const bool idle = DictationWorld::runUntil([&] { return !w.controller().isBusy(); });
    w.releaseDictationKey();
    return idle && DictationWorld::runUntil([&] { return w.keyIsUp() && w.isSettled(); });
}

void BM_PressToMicrophoneCapturing(benchmark::State &state)
{
    DictationWorld *w = world(state);
    if (!w)
        return;
    const DictationStamps &at = w->stamps();
    Breakdown breakdown;
    for (auto _ : state) {
        w->beginDictation();
        const auto pressed = w->pressDictationKey();
        DictationWorld::runUntil([&] { return at.backendAudio || failed(*w); });
        if (!at.starting || !at.microphoneOpened || !at.firstChunk || !at.backendAudio) {
            state.SkipWithError("the dictation did not reach the backend with audio");
            cancelAndLetGo(*w);
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*at.firstChunk - pressed).count());
        breakdown.add("step1_press_to_starting_ms", millisecondsBetween(pressed, *at.starting));
        breakdown.add("step2_starting_to_open_ms", millisecondsBetween(*at.starting, *at.microphoneOpened));
        breakdown.add("step3_open_to_first_chunk_ms", millisecondsBetween(*at.microphoneOpened, *at.firstChunk));
        breakdown.add("step4_first_chunk_to_backend_ms", millisecondsBetween(*at.firstChunk, *at.backendAudio));
        if (at.recording)
            breakdown.add("press_to_recording_ms", millisecondsBetween(pressed, *at.recording));
        if (!cancelAndLetGo(*w)) {
            state.SkipWithError("the dictation did not end after its cancel");
            return;
        }
    }
    breakdown.report(state);
}
BENCHMARK(BM_PressToMicrophoneCapturing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Where the time from the release to the paste goes, step by step.
void addSteps(Breakdown &breakdown, DictationStamps::Moment released, const DictationStamps &at)
{
    const double answer = millisecondsBetween(*at.endOfAudio, *at.finishedSent);
    breakdown.add("release_to_paste_less_backend_ms", millisecondsBetween(released, *at.pastePosted) - answer);
    breakdown.add("backend_answer_ms", answer);
    breakdown.add("release_to_end_of_audio_ms", millisecondsBetween(released, *at.endOfAudio));
    breakdown.add("finished_to_paste_ms", millisecondsBetween(*at.finishedSent, *at.pastePosted));
    breakdown.add("step1_release_to_stop_ms", millisecondsBetween(released, *at.stopAsked));
    breakdown.add("step2_stop_to_audio_end_ms", millisecondsBetween(*at.stopAsked, *at.audioEnded));
    breakdown.add("finishing_work_ms", millisecondsBetween(*at.stopAsked, *at.finishing));
    breakdown.add("step3_audio_end_to_backend_ms", millisecondsBetween(*at.audioEnded, *at.endOfAudio));
    breakdown.add("step4_finished_to_results_end_ms", millisecondsBetween(*at.finishedSent, *at.recognitionEnded));
    breakdown.add("step5_results_end_to_insert_ms", millisecondsBetween(*at.recognitionEnded, *at.insertCalled));
    breakdown.add("step6_insert_to_paste_ms", millisecondsBetween(*at.insertCalled, *at.pastePosted));
}

// Enough audio at the backend for one word of the scripted recognizer.
constexpr qint64 oneWord = devserver::ScriptedRecognizer::halfSecond * 6 / 5;

void BM_ReleaseToPasteKeystroke(benchmark::State &state)
{
    DictationWorld *w = world(state);
    if (!w)
        return;
    const DictationStamps &at = w->stamps();
    Breakdown breakdown;
    for (auto _ : state) {
        if (!w->giveClipboardToOtherProgram()) {
            state.SkipWithError("the clipboard did not notice another owner");
            return;
        }
        w->beginDictation();
        w->pressDictationKey();
        DictationWorld::runUntil(
            [&] { return (w->backendHeard(oneWord) && w->controller().kind() == DictationKind::quick) || failed(*w); },
            20s);
        const auto released = w->releaseDictationKey();
        DictationWorld::runUntil([&] { return at.pastePosted || failed(*w); });
        if (!at.stopAsked || !at.finishing || !at.audioEnded || !at.endOfAudio || !at.finishedSent ||
            !at.recognitionEnded || !at.insertCalled || !at.pastePosted) {
            state.SkipWithError("the held dictation did not end in a paste");
            cancelAndLetGo(*w);
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*at.pastePosted - released).count());
        addSteps(breakdown, released, at);
        if (!DictationWorld::runUntil([&] { return w->keyIsUp() && w->isSettled(); })) {
            state.SkipWithError("the clipboard was not given back");
            return;
        }
    }
    breakdown.report(state);
}
BENCHMARK(BM_ReleaseToPasteKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    int status = 0;
    if (ClipboardOwnerProcess::runIfAsked(argc, argv, &status))
        return status;
    return bench::runOnPrivateXServer(argc, argv, bench::Desktop::withWindowManager, [](const QByteArray &display) {
        TimerMicrophone microphone;
        DictationWorld world(display, TimerMicrophone::name());
        theMicrophone = &microphone;
        theWorld = &world;
        benchmark::RunSpecifiedBenchmarks();
        theWorld = nullptr;
        theMicrophone = nullptr;
    });
}
