#include "engine/audio/AudioCapture.h"
#include "engine/audio/InputDevices.h"
#include "engine/audio/PulseSourceWatch.h"

#include "engine/audio/SoundServer.h"
#include "support/EventLoop.h"
#include "support/Speech.h"

#include <QMediaDevices>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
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
        ASSERT_TRUE(soundServer().start(&error)) << error.toStdString();
    }
};
const auto *const environment = ::testing::AddGlobalTestEnvironment(new SoundServerEnvironment);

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
            if (!chunk)
                break;
            out->chunks.push_back(*chunk);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->ended = true;
}

// 16-bit samples that never repeat within the pattern and are never silence.
QByteArray pattern(int samples)
{
    QByteArray bytes(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const qint16 sample = qint16(1 + (i * 7919) % 30000);
        std::memcpy(bytes.data() + 2 * i, &sample, 2);
    }
    return bytes;
}

bool listsSource(const QString &name)
{
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
        if (device.id() == name.toUtf8())
            return true;
    }
    return false;
}

class MicrophoneCapture : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Removing the sources first ends a feed that waits for a reader that stopped.
        for (int module : m_modules)
            soundServer().removeModule(module);
        soundServer().finishFeeding();
        if (!m_modules.empty())
            runUntil([&] { return QMediaDevices::audioInputs().isEmpty(); });
    }

    // A pipe source that Qt already lists.
    int addSource(const QString &name, int rate = 16000, int channels = 1)
    {
        const int module = soundServer().addPipeSource(name, rate, channels);
        m_modules.push_back(module);
        EXPECT_TRUE(runUntil([&] { return listsSource(name); }));
        return module;
    }

    std::shared_ptr<Received> open(const std::optional<QString> &uid)
    {
        m_microphone = openMicrophone(uid);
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
    const QByteArray sent = pattern(8000);
    auto out = open(QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"));
    soundServer().feed("alsa_input.pci-0000_00_1f.3.analog-stereo", sent, 32000);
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
    ASSERT_GT(said.size(), 32000);
    auto out = open(QStringLiteral("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback"));
    soundServer().feed("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback", said, 32000);
    ASSERT_TRUE(runUntil([&] { return !out->chunks.empty(); }));
    m_microphone.stop();
    m_microphone.stop();
    ASSERT_TRUE(runUntil([&] { return out->ended; }));

    EXPECT_FALSE(out->error) << out->errorText().toStdString();
    const QByteArray got = out->all();
    EXPECT_FALSE(got.isEmpty());
    EXPECT_TRUE(said.startsWith(got)) << "what arrived must be the speech from its start, unchanged";
}

TEST_F(MicrophoneCapture, RemovingTheSourceWhileCapturingEndsWithDisconnected)
{
    const int other = addSource("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback");
    const int module = addSource("alsa_input.usb-Acme_Headset-00.mono-fallback");
    auto out = open(QStringLiteral("alsa_input.usb-Acme_Headset-00.mono-fallback"));
    soundServer().feed("alsa_input.usb-Acme_Headset-00.mono-fallback", pattern(16000), 32000);
    ASSERT_TRUE(runUntil([&] { return !out->chunks.empty(); }));

    // Unplugging another microphone changes nothing.
    soundServer().removeModule(other);
    std::erase(m_modules, other);
    const std::size_t before = out->chunks.size();
    ASSERT_TRUE(runUntil([&] { return out->chunks.size() > before + 2 || out->ended; }));
    EXPECT_FALSE(out->ended);

    soundServer().removeModule(module);
    m_modules.clear();
    ASSERT_TRUE(runUntil([&] { return out->ended; }));
    EXPECT_EQ(out->errorText(), QStringLiteral("Микрофон отключился."));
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
        if (!c.withBuiltIn && listsSource("alsa_input.pci-0000_00_1f.3.analog-stereo")) {
            soundServer().removeModule(builtIn);
            std::erase(m_modules, builtIn);
            ASSERT_TRUE(runUntil([&] { return !listsSource("alsa_input.pci-0000_00_1f.3.analog-stereo"); }));
        }
        const std::optional<QAudioDevice> device = chooseInputDevice(c.saved);
        ASSERT_TRUE(device.has_value());
        EXPECT_EQ(device->id(), c.chosen);
    }
}

TEST_F(MicrophoneCapture, A48KilohertzStereoMicrophoneStillGives16KilohertzMono)
{
    addSource("alsa_input.usb-Acme_Studio_Mic-00.analog-stereo", 48000, 2);
    // One second of a 1 kHz tone on both channels.
    constexpr int rate = 48000;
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
    EXPECT_LE(got.size(), 32000 + 640);

    // A 1 kHz tone sampled at 16 kHz crosses zero about 2000 times a second.
    int crossings = 0;
    qint16 previous = 0;
    for (qsizetype i = 0; i + 1 < got.size(); i += 2) {
        qint16 sample;
        std::memcpy(&sample, got.constData() + i, 2);
        if ((previous < 0) != (sample < 0))
            ++crossings;
        previous = sample;
    }
    EXPECT_NEAR(crossings, 2000, 100);
}

TEST_F(MicrophoneCapture, AMicrophoneThatStopsGivingAudioEndsWithFailed)
{
    addSource("alsa_input.pci-0000_00_1f.3.analog-stereo");
    CaptureTimings timings;
    timings.stallLimit = std::chrono::milliseconds(300);
    m_microphone = openMicrophone(QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"), timings);
    auto out = std::make_shared<Received>();
    collect(std::move(m_microphone.audio), out);
    soundServer().feed("alsa_input.pci-0000_00_1f.3.analog-stereo", pattern(4000));
    ASSERT_TRUE(runUntil([&] { return !out->chunks.empty(); }));

    // The pipe source then falls silent altogether, as a hung device or a stream the server dropped.
    ASSERT_TRUE(runUntil([&] { return out->ended; }));
    EXPECT_EQ(out->errorText(), QStringLiteral("Микрофон перестал отвечать."));
}

TEST_F(MicrophoneCapture, TheWatchTellsItsSourceRemovedAndTheServerLost)
{
    // Without Qt: the watch alone, against the server.
    const int other = soundServer().addPipeSource("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback");
    const int watched = soundServer().addPipeSource("alsa_input.pci-0000_00_1f.3.analog-stereo");
    m_modules = {other, watched};
    std::atomic<int> removed{0};
    std::atomic<int> lost{0};
    const auto count = [&](PulseSourceWatch::Event event) {
        ++(event == PulseSourceWatch::Event::sourceRemoved ? removed : lost);
    };
    auto watch = PulseSourceWatch::start("alsa_input.pci-0000_00_1f.3.analog-stereo", count);
    ASSERT_TRUE(watch);
    auto second = PulseSourceWatch::start("alsa_input.usb-Acme_Desk_Mic-00.mono-fallback", count);
    ASSERT_TRUE(second);
    second.reset();

    soundServer().removeModule(other);
    soundServer().removeModule(watched);
    m_modules.clear();
    ASSERT_TRUE(runUntil([&] { return removed > 0; }));
    EXPECT_EQ(removed, 1) << "only the watched source counts, and only once";

    auto onGone = PulseSourceWatch::start("alsa_input.pci-0000_00_1f.3.analog-stereo", count);
    ASSERT_TRUE(onGone) << "a source already gone is reported, not refused";
    ASSERT_TRUE(runUntil([&] { return removed > 1; }));

    soundServer().addPipeSource("mic");
    auto third = PulseSourceWatch::start("mic", count);
    ASSERT_TRUE(third);
    soundServer().kill();
    ASSERT_TRUE(runUntil([&] { return lost > 0; }));
    EXPECT_EQ(lost, 1);
}

} // namespace
} // namespace quorvel
