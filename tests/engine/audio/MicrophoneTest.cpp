/*
 * Integration tests of microphone capture against a sound server started once for the whole test
 * program. The fixture adds pipe sources or timer-driven microphones as server modules and waits
 * until the device list shows each one. It opens a microphone and hands its audio channel to a
 * coroutine that drains it into a shared record of chunks, error and end. Tests feed or play
 * audio, stop, unplug sources, or kill and restart the server, then check the bytes, how capture
 * ended and the error text. Teardown removes modules before finishing feeds.
 */
#include "engine/audio/AudioCapture.h"
#include "engine/audio/InputDevices.h"

#include "engine/audio/SoundServer.h"
#include "support/EventLoop.h"
#include "support/Speech.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

using test::runUntil;
using test::soundServer;

class SoundServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A feed whose source goes away must fail its write, not end the process.
        std::signal(SIGPIPE, SIG_IGN);
        QString error;
        // A server that fails to start fails every test, with its error printed.
        ASSERT_TRUE(soundServer().start(&error)) << error.toStdString();
    }
};
// Registered during static initialisation so it runs before any test; googletest owns the
// environment object.
const auto *const environment = ::testing::AddGlobalTestEnvironment(new SoundServerEnvironment);

// Shared through a shared_ptr by the test and the draining coroutine, so it lives as long as
// either needs it.
struct Received {
    std::vector<QByteArray> chunks;
    std::exception_ptr error;
    bool ended = false;

    QByteArray all() const
    {
        QByteArray joined;
        for (const QByteArray &chunk : chunks)
            joined += chunk;
        return joined;
    }
    QString errorText() const
    {
        // Rethrowing recovers the exception's type. A microphone error gives its description,
        // another standard exception its what() text, and no error gives an empty string.
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const MicrophoneError &e) {
            return e.errorDescription();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
};

// Reads the microphone as the recognition relay does, to its end.
QCoro::Task<void> collect(Channel<QByteArray>::Receiver audio, std::shared_ptr<Received> out)
{
    try {
        while (true) {
            std::optional<QByteArray> chunk = co_await audio.next();
            // An empty optional is the channel's normal end; an error arrives as an exception from
            // next().
            if (!chunk)
                break;
            out->chunks.push_back(*chunk);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    // Set after a normal end and after an error alike, so tests wait on it either way.
    out->ended = true;
}

// 16-bit samples that never repeat within the pattern and are never silence.
QByteArray pattern(int samples)
{
    QByteArray bytes(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        // 7919 shares no factor with 30000, so samples 0 to 29999 get distinct values from 1 to
        // 30000, never zero. For example i = 1 gives 7920 and i = 4 gives 1677. The bytes are in
        // native order.
        const qint16 sample = qint16(1 + (i * 7919) % 30000);
        std::memcpy(bytes.data() + 2 * i, &sample, 2);
    }
    return bytes;
}

bool listsSource(const QString &name)
{
    for (const InputDevice &device : inputDevices()) {
        if (device.uid == name)
            return true;
    }
    return false;
}

// Where `part` lies in `whole`, byte for byte, on a sample boundary; -1 when it does not.
qsizetype findSamples(const QByteArray &whole, const QByteArray &part)
{
    for (qsizetype from = 0;;) {
        const qsizetype at = whole.indexOf(part, from);
        // An odd offset would straddle two samples, so the search resumes one byte further on.
        if (at < 0 || at % 2 == 0)
            return at;
        from = at + 1;
    }
}

bool allSilence(const QByteArray &audio)
{
    return std::all_of(audio.begin(), audio.end(), [](char c) { return c == 0; });
}

class MicrophoneCapture : public ::testing::Test {
protected:
    // After a restart m_modules is emptied, so the wait for an empty list is skipped.
    void TearDown() override
    {
        // Removing the sources first ends a feed that waits for a reader that stopped.
        for (int module : m_modules)
            soundServer().removeModule(module);
        soundServer().finishFeeding();
        if (!m_modules.empty())
            runUntil([&] { return inputDevices().isEmpty(); });
    }

    // A pipe source that the device list already shows.
    int addSource(const QString &name, int rate = 16000, int channels = 1)
    {
        // The module id is kept so teardown can remove it.
        const int module = soundServer().addPipeSource(name, rate, channels);
        m_modules.push_back(module);
        EXPECT_TRUE(runUntil([&] { return listsSource(name); }));
        return module;
    }

    // A timer-driven microphone that the device list already shows; its source's module.
    int addTimerMicrophone(const QString &name)
    {
        // Returns the source module and the sink module.
        const auto [source, sink] = soundServer().addTimerMicrophone(name);
        // The source first: it is the sink's monitor's client.
        m_modules.push_back(source);
        m_modules.push_back(sink);
        EXPECT_TRUE(runUntil([&] { return listsSource(name); }));
        return source;
    }

    std::shared_ptr<Received> open(const std::optional<QString> &uid, CaptureTimings timings = {})
    {
        // Kept as a member so tests can call stop() on it after the channel has been handed off.
        m_microphone = openMicrophone(uid, timings);
        auto out = std::make_shared<Received>();
        collect(std::move(m_microphone.audio), out);
        return out;
    }

    std::vector<int> m_modules;
    Microphone m_microphone;
};

TEST_F(MicrophoneCapture, ChunksArriveByteExactAndInOrder)
{
    addSource("alsa_input.pci-0000_00_1f.3.analog-stereo");
    // 8000 samples, 16000 bytes.
    const QByteArray sent = pattern(8000);
    auto out = open(QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"));
    soundServer().feed("alsa_input.pci-0000_00_1f.3.analog-stereo", sent, 32000);
    // Also ends on out->ended, so a failed capture stops the wait instead of running to the
    // timeout.
    ASSERT_TRUE(runUntil([&] { return out->all().size() >= sent.size() || out->ended; }));
    m_microphone.stop();
    ASSERT_TRUE(runUntil([&] { return out->ended; }));

    EXPECT_FALSE(out->error) << out->errorText().toStdString();
    EXPECT_EQ(out->all(), sent);
    EXPECT_GT(out->chunks.size(), 1u) << "one chunk per buffer the server hands over";
    for (const QByteArray &chunk : out->chunks)
        EXPECT_FALSE(chunk.isEmpty());
}

TEST_F(MicrophoneCapture, StopMidSpeechDeliversWhatWasCapturedThenEndsNormally)
{
    addSource("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback");
    const QByteArray said = test::spokenEnglish("one two three four five six seven eight nine ten");
    // More than 32000 bytes, so feeding is still going on when the stop comes.
    ASSERT_GT(said.size(), 32000);
    auto out = open(QStringLiteral("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback"));
    soundServer().feed("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback", said, 32000);
    ASSERT_TRUE(runUntil([&] { return !out->chunks.empty(); }));
    m_microphone.stop();
    // A second stop must change nothing.
    m_microphone.stop();
    ASSERT_TRUE(runUntil([&] { return out->ended; }));

    EXPECT_FALSE(out->error) << out->errorText().toStdString();
    const QByteArray got = out->all();
    EXPECT_FALSE(got.isEmpty());
    // A prefix of the speech: whatever arrived before the stop is kept, starting from its first
    // byte.
    EXPECT_TRUE(said.startsWith(got)) << "what arrived must be the speech from its start, unchanged";
}

TEST_F(MicrophoneCapture, RemovingTheSourceWhileCapturingEndsWithDisconnected)
{
    const int other = addSource("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback");
    const int module = addTimerMicrophone("alsa_input.usb-Acme_Headset-00.mono-fallback");
    auto out = open(QStringLiteral("alsa_input.usb-Acme_Headset-00.mono-fallback"));
    ASSERT_TRUE(runUntil([&] { return !out->chunks.empty(); }));

    // Unplugging another microphone changes nothing.
    soundServer().removeModule(other);
    std::erase(m_modules, other);
    const std::size_t before = out->chunks.size();
    // More than two further chunks after unplugging the other source show capture going on.
    ASSERT_TRUE(runUntil([&] { return out->chunks.size() > before + 2 || out->ended; }));
    EXPECT_FALSE(out->ended);

    soundServer().removeModule(module);
    std::erase(m_modules, module);
    ASSERT_TRUE(runUntil([&] { return out->ended; }));
    EXPECT_EQ(out->errorText(), QStringLiteral("Микрофон отключился."));
    // Stopping after an error must be harmless.
    m_microphone.stop(); // after an error: nothing further happens
}

TEST_F(MicrophoneCapture, StopRightAfterOpeningEndsNormally)
{
    addSource("alsa_input.pci-0000_00_1f.3.analog-stereo");
    auto out = open(std::nullopt);
    m_microphone.stop();
    ASSERT_TRUE(runUntil([&] { return out->ended; }));
    EXPECT_FALSE(out->error) << out->errorText().toStdString();
}

TEST_F(MicrophoneCapture, NoMicrophoneEndsAtOnceWithUnavailable)
{
    // With no source added, both no choice and a monitor's name end at once with the unavailable
    // message.
    for (const std::optional<QString> &uid : {std::optional<QString>(), std::optional<QString>("speakers.monitor")}) {
        SCOPED_TRACE(uid.value_or("none").toStdString());
        auto out = open(uid);
        ASSERT_TRUE(runUntil([&] { return out->ended; }));
        EXPECT_TRUE(out->chunks.empty());
        EXPECT_EQ(out->errorText(), QStringLiteral("Не удалось открыть микрофон."));
        m_microphone.stop();
    }
}

TEST_F(MicrophoneCapture, TheDeviceListAndTheChoiceFollowTheServer)
{
    addSource("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback");
    addSource("alsa_input.pci-0000_00_1f.3.analog-stereo");
    const int builtIn = m_modules.back();
    soundServer().setDefaultSource("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback");

    const QList<InputDevice> devices = inputDevices();
    // The list keeps the order the sources were added in, and the monitor is left out.
    ASSERT_EQ(devices.size(), 2) << "the output's monitor is not a microphone";
    EXPECT_EQ(devices[0].uid, QStringLiteral("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback"));
    EXPECT_FALSE(devices[0].isBuiltIn);
    EXPECT_EQ(devices[1].uid, QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"));
    EXPECT_TRUE(devices[1].isBuiltIn);

    struct Case {
        const char *name;
        std::optional<QString> saved;
        bool withBuiltIn;
        QByteArray chosen;
    };
    const Case cases[] = {
        {"saved", QString("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback"), true,
         "alsa_input.usb-Acme_Desk_Mic-00.mono-fallback"},
        {"saved one gone: built-in, not the default", QString("gone"), true,
         "alsa_input.pci-0000_00_1f.3.analog-stereo"},
        {"none saved: built-in", std::nullopt, true, "alsa_input.pci-0000_00_1f.3.analog-stereo"},
        {"no built-in: the system default", std::nullopt, false, "alsa_input.usb-Acme_Desk_Mic-00.mono-fallback"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the last case needs the built-in gone; it is removed once, and the module is
        // dropped from teardown's list.
        if (!c.withBuiltIn && listsSource("alsa_input.pci-0000_00_1f.3.analog-stereo")) {
            soundServer().removeModule(builtIn);
            std::erase(m_modules, builtIn);
            ASSERT_TRUE(runUntil([&] { return !listsSource("alsa_input.pci-0000_00_1f.3.analog-stereo"); }));
        }
        const std::optional<InputDevice> device = chooseInputDevice(c.saved);
        ASSERT_TRUE(device.has_value());
        EXPECT_EQ(device->uid, QString::fromUtf8(c.chosen));
    }
}

TEST_F(MicrophoneCapture, A48KilohertzStereoMicrophoneStillGives16KilohertzMono)
{
    addSource("alsa_input.usb-Acme_Studio_Mic-00.analog-stereo", 48000, 2);
    // One second of a 1 kHz tone on both channels.
    constexpr int rate = 48000;
    // 48000 frames of two 16-bit channels, four bytes each.
    QByteArray tone(rate * 4, Qt::Uninitialized);
    for (int i = 0; i < rate; ++i) {
        const qint16 sample = qint16(12000 * std::sin(2 * M_PI * 1000.0 * i / rate));
        std::memcpy(tone.data() + 4 * i, &sample, 2);
        std::memcpy(tone.data() + 4 * i + 2, &sample, 2);
    }
    auto out = open(QStringLiteral("alsa_input.usb-Acme_Studio_Mic-00.analog-stereo"));
    soundServer().feed("alsa_input.usb-Acme_Studio_Mic-00.analog-stereo", tone);
    // 16 kHz mono 16-bit: 32000 bytes a second; the resampler may hold back a few samples.
    ASSERT_TRUE(runUntil([&] { return out->all().size() >= 31000; }));
    m_microphone.stop();
    ASSERT_TRUE(runUntil([&] { return out->ended; }));
    const QByteArray got = out->all();
    // At most one second plus 640 bytes, that is 320 samples.
    EXPECT_LE(got.size(), 32000 + 640);

    // A 1 kHz tone sampled at 16 kHz crosses zero about 2000 times a second.
    int crossings = 0;
    qint16 previous = 0;
    for (qsizetype i = 0; i + 1 < got.size(); i += 2) {
        qint16 sample;
        std::memcpy(&sample, got.constData() + i, 2);
        // Zero counts as non-negative here, so only true sign changes are counted.
        if ((previous < 0) != (sample < 0))
            ++crossings;
        previous = sample;
    }
    // A 1 kHz tone changes sign twice per period, 2000 times a second, give or take 100.
    EXPECT_NEAR(crossings, 2000, 100);
}

TEST_F(MicrophoneCapture, AMicrophoneThatStopsGivingAudioEndsWithFailed)
{
    addSource("alsa_input.pci-0000_00_1f.3.analog-stereo");
    CaptureTimings timings;
    // 300 ms without audio counts as a stalled microphone.
    timings.stallLimit = std::chrono::milliseconds(300);
    m_microphone = openMicrophone(QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"), timings);
    auto out = std::make_shared<Received>();
    collect(std::move(m_microphone.audio), out);
    // 4000 samples, then nothing more is fed.
    soundServer().feed("alsa_input.pci-0000_00_1f.3.analog-stereo", pattern(4000));
    ASSERT_TRUE(runUntil([&] { return !out->chunks.empty(); }));

    // The pipe source then falls silent altogether, as a hung device or a stream the server dropped.
    ASSERT_TRUE(runUntil([&] { return out->ended; }));
    EXPECT_EQ(out->errorText(), QStringLiteral("Микрофон перестал отвечать."));
}

// The timer-driven microphone hands over audio on the server's clock, in the fragments the stream
// asks for, as a real one does; what is played through its sink comes back unchanged.
TEST_F(MicrophoneCapture, ATimerMicrophoneGivesWhatWasPlayedByteExactTheLastFragmentIncluded)
{
    addTimerMicrophone("alsa_input.pci-0000_00_1f.3.analog-stereo");
    auto out = open(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return !out->chunks.empty(); })) << "silence comes before anything is played";

    // 1.5 s; the stop comes as soon as the server has played the last sample, so the last fragment
    // is still on its way or held by the server.
    const QByteArray played = pattern(24000);
    soundServer().play("alsa_input.pci-0000_00_1f.3.analog-stereo", played);
    ASSERT_TRUE(runUntil([&] { return !soundServer().playing(); }));
    m_microphone.stop();
    ASSERT_TRUE(runUntil([&] { return out->ended; }));

    EXPECT_FALSE(out->error) << out->errorText().toStdString();
    const QByteArray got = out->all();
    // The played audio must appear whole, in order, at a sample boundary, with only silence before
    // and after it.
    const qsizetype at = findSamples(got, played);
    ASSERT_GE(at, 0) << "every sample played arrives, unchanged and in order, the last 100 ms included";
    EXPECT_TRUE(allSilence(got.first(at)));
    EXPECT_TRUE(allSilence(got.sliced(at + played.size())));
    EXPECT_GT(out->chunks.size(), 5u);
    for (const QByteArray &chunk : out->chunks) {
        EXPECT_FALSE(chunk.isEmpty());
        EXPECT_EQ(chunk.size() % 2, 0) << "a chunk holds whole samples";
    }
}

TEST_F(MicrophoneCapture, AStopDuringTheFirstFragmentEndsNormallyWithWholeSamples)
{
    addTimerMicrophone("alsa_input.pci-0000_00_1f.3.analog-stereo");
    // A first fragment far longer than the test: every stop lands inside it, at its very start
    // (the stream still connecting) or after the server has handed over a first piece.
    CaptureTimings timings;
    // Two seconds, far longer than each round waits before stopping.
    timings.firstFragment = std::chrono::milliseconds(2000);
    for (const bool afterFirstPiece : {false, true}) {
        SCOPED_TRACE(afterFirstPiece ? "after the first piece" : "while connecting");
        auto out = open(std::nullopt, timings);
        if (afterFirstPiece)
            ASSERT_TRUE(runUntil([&] { return !out->chunks.empty(); }));
        else
            test::drainEvents(1);
        m_microphone.stop();
        ASSERT_TRUE(runUntil([&] { return out->ended; }));
        EXPECT_FALSE(out->error) << out->errorText().toStdString();
        // Even after a stop inside a fragment, the total is whole samples only.
        EXPECT_EQ(out->all().size() % 2, 0);
        EXPECT_TRUE(allSilence(out->all()));
    }
}

QCoro::Task<void> listInto(std::shared_ptr<std::optional<QList<InputDevice>>> out)
{
    // The task is held in a local until awaited.
    QCoro::Task<QList<InputDevice>> listing = listInputDevices();
    QList<InputDevice> devices = co_await listing;
    *out = std::move(devices);
}

// The settings' list, as the microphone page awaits it.
std::optional<QList<InputDevice>> listedForTheSettings()
{
    auto out = std::make_shared<std::optional<QList<InputDevice>>>();
    QCoro::Task<void> listing = listInto(out);
    runUntil([&] { return out->has_value(); });
    // If the wait times out, the empty optional is returned and lists() is then false.
    return *out;
}

bool lists(const std::optional<QList<InputDevice>> &devices, const QString &uid)
{
    // No listing counts as not listing the id.
    return devices && std::any_of(devices->begin(), devices->end(), [&](const InputDevice &d) { return d.uid == uid; });
}

TEST_F(MicrophoneCapture, TheSettingsListIsAwaitedWithoutBlockingAlsoAfterARestart)
{
    const QString first = QStringLiteral("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback");
    addSource(first);
    EXPECT_TRUE(lists(listedForTheSettings(), first));
    EXPECT_TRUE(lists(knownInputDevices(), first));

    // A restarted server is connected to anew; until it answers, what is known is the last listing.
    QString error;
    ASSERT_TRUE(soundServer().restart(&error)) << error.toStdString();
    // The restarted server has none of the old modules, so teardown must not remove them.
    m_modules.clear();
    EXPECT_TRUE(lists(knownInputDevices(), first));
    const QString second = QStringLiteral("bluez_input.00_11_22");
    addSource(second);
    EXPECT_TRUE(lists(listedForTheSettings(), second));
    EXPECT_TRUE(lists(knownInputDevices(), second));
    // After the new listing the old source is gone from what is known.
    EXPECT_FALSE(lists(knownInputDevices(), first));
}

TEST_F(MicrophoneCapture, TheServerLostEndsWithFailedAndTheNextOpeningReconnects)
{
    addTimerMicrophone("alsa_input.pci-0000_00_1f.3.analog-stereo");
    auto out = open(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return !out->chunks.empty(); }));
    // Killing the server also removes its modules, so none are left for teardown.
    soundServer().kill();
    m_modules.clear();
    ASSERT_TRUE(runUntil([&] { return out->ended; }));
    EXPECT_EQ(out->errorText(), QStringLiteral("Микрофон перестал отвечать."));

    QString error;
    ASSERT_TRUE(soundServer().restart(&error)) << error.toStdString();
    addTimerMicrophone("alsa_input.pci-0000_00_1f.3.analog-stereo");
    out = open(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return !out->chunks.empty() || out->ended; }));
    // The reopened capture must deliver audio rather than end at once with an error.
    EXPECT_FALSE(out->ended) << out->errorText().toStdString();
    m_microphone.stop();
    ASSERT_TRUE(runUntil([&] { return out->ended; }));
    EXPECT_FALSE(out->error) << out->errorText().toStdString();
}

TEST_F(MicrophoneCapture, TheServerRestartedBetweenTwoOpeningsIsFoundAgain)
{
    addTimerMicrophone("alsa_input.pci-0000_00_1f.3.analog-stereo");
    auto out = open(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return !out->chunks.empty(); }));
    m_microphone.stop();
    ASSERT_TRUE(runUntil([&] { return out->ended; }));

    QString error;
    ASSERT_TRUE(soundServer().restart(&error)) << error.toStdString();
    // The old module ids died with the server.
    m_modules.clear();
    addTimerMicrophone("alsa_input.pci-0000_00_1f.3.analog-stereo");
    out = open(std::nullopt);
    ASSERT_TRUE(runUntil([&] { return !out->chunks.empty() || out->ended; }));
    EXPECT_FALSE(out->ended) << out->errorText().toStdString();
    m_microphone.stop();
    ASSERT_TRUE(runUntil([&] { return out->ended; }));
    EXPECT_FALSE(out->error) << out->errorText().toStdString();
}

// Stops at every point of a capture's life: before the server answered, while the stream connects,
// in the first fragment, after some chunks. Run under ASan, where a main loop shared between two
// threads aborted inside libpulse.
TEST_F(MicrophoneCapture, AHundredOpeningsAndStopsInARowAllEndNormally)
{
    addTimerMicrophone("alsa_input.pci-0000_00_1f.3.analog-stereo");
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        auto out = open(std::nullopt);
        // i % 4 picks the stop point: at once, after one event pass, after the first chunk, or
        // after two; each point is hit 25 times.
        switch (i % 4) {
        case 0:
            break;
        case 1:
            test::drainEvents(1);
            break;
        case 2:
            ASSERT_TRUE(runUntil([&] { return !out->chunks.empty(); }));
            break;
        default:
            ASSERT_TRUE(runUntil([&] { return out->chunks.size() >= 2; }));
            break;
        }
        m_microphone.stop();
        ASSERT_TRUE(runUntil([&] { return out->ended; }));
        // ASSERT, so the first failing round stops the loop with its index traced.
        ASSERT_FALSE(out->error) << out->errorText().toStdString();
    }
}

} // namespace
} // namespace quorvel
