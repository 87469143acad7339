#include "ClipboardContents.h"
#include "FakeTokenStorage.h"
#include "OtherXClient.h"
#include "TargetApp.h"
#include "TestDesktop.h"
#include "VirtualMicrophone.h"

#include "DevServer.h"
#include "PocketSphinxRecognizer.h"
#include "Recognizer.h"
#include "StreamingRecognitionHandler.h"
#include "app/live/DesktopPlatform.h"
#include "app/live/LiveAssembly.h"
#include "base/DefaultsStore.h"
#include "core/account/AccountStore.h"
#include "core/history/HistoryStore.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "core/settings/AppSettings.h"
#include "engine/insertion/Inserter.h"
#include "engine/session/DictationController.h"
#include "engine/session/DictationHotKeys.h"
#include "engine/session/TriggerRouter.h"
#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "platform/x11/X11KeyCodes.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"
#include "support/EventLoop.h"
#include "support/Speech.h"
#include "support/TemporaryFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::TargetApp;
using namespace std::chrono_literals;

// What one process shares, as the application does: the backend, the window-system connection and
// the live parts, whose inserter is the process-wide one.
struct LiveWorld {
    LiveWorld()
    {
        server.listen();
        handler = new devserver::StreamingRecognitionHandler([this]() -> std::unique_ptr<devserver::Recognizer> {
            if (recognizesSpeech)
                return devserver::PocketSphinxRecognizer::create();
            return std::make_unique<devserver::ScriptedRecognizer>();
        });
        server.setRecognitionHandler(handler);
        parts = makeLiveParts(QuorvelAPI(&network, {server.baseURL()}), platform);
    }

    devserver::DevServer server;
    devserver::StreamingRecognitionHandler *handler = nullptr;
    // The backend recognises speech, rather than making one word of every half second of audio.
    bool recognizesSpeech = false;
    QNetworkAccessManager network;
    // The application's own installation of the window system and the shared inserter.
    DesktopPlatform &platform = DesktopPlatform::install();
    LiveDependencyParts parts;
};

class LiveDictationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { world = std::make_unique<LiveWorld>(); }
    static void TearDownTestSuite() { world.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(microphone.isOpen()) << "no virtual microphone: run under scripts/with-audio --silent";
        ASSERT_TRUE(world->platform.hasDisplay());
        world->server.clearFailures();
        world->recognizesSpeech = false;
        account =
            std::make_unique<AccountStore>(QuorvelAPI(&world->network, {world->server.baseURL()}), defaults, storage);
        bool loggedIn = false;
        const devserver::DevAccount developer = devserver::DevServer::defaultAccount();
        account->login(developer.email, developer.password).then([&] { loggedIn = true; });
        ASSERT_TRUE(test::runUntil([&] { return loggedIn; }));
        ASSERT_TRUE(account->token());
        controller = makeLiveController(history, settings, *account, center, world->parts, world->platform);
    }

    void TearDown() override
    {
        if (controller) {
            EXPECT_TRUE(test::runUntil([&] { return !controller->isBusy(); }));
        }
        EXPECT_TRUE(test::runUntil([] { return !Inserter::shared().hasPendingRestore(); }));
        controller.reset();
        test::drainEvents();
    }

    // The target with the sample entry on the clipboard and its text field in front.
    bool prepare(TargetApp &target)
    {
        x11::X11ActiveWindow window(world->platform.connection());
        return target.take("ready") && target.ask("copy", "copied") && target.ask("focus text", "focused text") &&
               test::runUntil([&] { return window.processIdentifier() == target.pid(); });
    }

    // Whether the backend heard `bytes` of audio on a socket opened after `sockets` others, or the
    // dictation failed before.
    bool heardOrFailed(qsizetype sockets, qint64 bytes)
    {
        const auto &records = world->handler->records();
        return (records.size() > sockets && records.last().audio.size() >= bytes) || failed();
    }
    bool failed() const { return controller->phase().kind == DictationPhase::Kind::error; }

    // A quick dictation that records until the backend has heard `bytes` of audio, then stops.
    bool dictate(qint64 bytes)
    {
        const qsizetype sockets = world->handler->records().size();
        controller->start(DictationKind::quick);
        if (!test::runUntil([&] { return heardOrFailed(sockets, bytes); }, 20s))
            return false;
        controller->stopSession();
        return test::runUntil([&] { return !controller->isBusy(); }, 20s);
    }

    // The one record's text is exactly what the backend recognised last; it is in the target's field
    // and in the history file, and the sample entry is back on the clipboard.
    void expectPastedSavedAndRestored(TargetApp &target)
    {
        ASSERT_EQ(controller->phase(), DictationPhase::idle());
        ASSERT_EQ(history.items().size(), 1);
        const QString text = history.items().first().text;
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(text.toStdString(), recognisedText(world->handler->records().last()).toStdString());

        EXPECT_TRUE(target.take("key code=55 mods=ctrl"));
        EXPECT_TRUE(test::runUntil([&] { return target.texts("text").contains(text); }));
        ASSERT_EQ(savedRecords().size(), 1);
        EXPECT_EQ(savedRecords().first().text, text);

        ASSERT_TRUE(test::runUntil([] { return !Inserter::shared().hasPendingRestore(); }));
        test::expectSampleClipboardBack();
    }

    // The final words the backend sent on one socket, joined as they came.
    static QString recognisedText(const devserver::RecognitionRecord &record)
    {
        QString text;
        for (const QByteArray &message : record.sent) {
            const QJsonArray tokens = QJsonDocument::fromJson(message).object().value(u"tokens").toArray();
            for (const QJsonValue &token : tokens) {
                if (token[u"is_final"].toBool())
                    text += token[u"text"].toString();
            }
        }
        return text.trimmed();
    }

    // The records as the history file holds them now.
    QList<Transcript> savedRecords() const
    {
        HistoryStore reread(folder.path(), Clock::system());
        return reread.items();
    }

    inline static std::unique_ptr<LiveWorld> world;
    test::VirtualMicrophone microphone;
    test::TemporaryFolder folder;
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults};
    HistoryStore history{folder.path(), Clock::system()};
    std::shared_ptr<test::FakeTokenStorage> storage = std::make_shared<test::FakeTokenStorage>();
    HotKeyCenter center{std::make_shared<x11::X11HotKeyBackend>(x11::XcbConnection::open())};
    std::unique_ptr<AccountStore> account;
    std::unique_ptr<DictationController> controller;
};

TEST_F(LiveDictationTest, QuickDictationPastesTheTextSavesItAndGivesTheClipboardBack)
{
    TargetApp target;
    ASSERT_TRUE(prepare(target));

    ASSERT_TRUE(dictate(3 * devserver::ScriptedRecognizer::halfSecond));
    ASSERT_NO_FATAL_FAILURE(expectPastedSavedAndRestored(target));
    EXPECT_TRUE(history.items().first().text.startsWith(QStringLiteral("one two three")));
}

TEST_F(LiveDictationTest, HeldDictationKeyPastesWhatWasSaidOnRelease)
{
    TriggerRouter router{*controller, settings, nullptr, [] { return Inserter::shared().isTrusted(); }};
    DictationHotKeys keys{center, settings, router, *controller};
    ASSERT_TRUE(keys.install().isEmpty());
    TargetApp target;
    ASSERT_TRUE(prepare(target));

    // The default dictation key, Option-R, held by another client while the microphone speaks.
    const quint8 optionKey = *x11::xKeyCodeForKeyCode(58);
    const quint8 rKey = *x11::xKeyCodeForKeyCode(15);
    test::OtherXClient keyboard(test::TestDesktop::current()->server().display());
    const qsizetype sockets = world->handler->records().size();
    keyboard.press(optionKey);
    keyboard.press(rKey);
    ASSERT_TRUE(
        test::runUntil([&] { return heardOrFailed(sockets, 3 * devserver::ScriptedRecognizer::halfSecond); }, 20s));
    EXPECT_EQ(controller->kind(), DictationKind::quick);
    keyboard.release(rKey);
    keyboard.release(optionKey);
    ASSERT_TRUE(test::runUntil([&] { return !controller->isBusy(); }, 20s));
    ASSERT_NO_FATAL_FAILURE(expectPastedSavedAndRestored(target));
    EXPECT_TRUE(history.items().first().text.startsWith(QStringLiteral("one two three")));
}

TEST_F(LiveDictationTest, SpokenWordsArePastedExactlyAsTheBackendRecognisedThem)
{
    if (!test::canSpeak())
        GTEST_SKIP() << "espeak-ng and sox make the speech";
    ASSERT_NE(devserver::PocketSphinxRecognizer::create(), nullptr) << "the English model is not installed";
    world->recognizesSpeech = true;
    microphone.setFiller(test::VirtualMicrophone::Filler::silence);
    // The speech as the microphone gives it (48 kHz stereo), and a second's pause before the stop.
    constexpr qint64 bytesPerSecond = 48000 * 4;
    const QByteArray speech =
        test::spokenEnglish(QStringLiteral("hello world. this is a test of the recognition"), 48000, 2) +
        QByteArray(bytesPerSecond, '\0');
    ASSERT_GT(speech.size(), 2 * bytesPerSecond);
    TargetApp target;
    ASSERT_TRUE(prepare(target));

    const qsizetype sockets = world->handler->records().size();
    controller->start(DictationKind::quick);
    ASSERT_TRUE(test::runUntil([&] { return heardOrFailed(sockets, 0); }, 20s));
    ASSERT_FALSE(failed());
    const qint64 before = world->handler->records().last().audio.size();
    microphone.say(speech);
    // The backend hears 16 kHz mono: a sixth of the bytes; what the pipe held before comes first.
    const qint64 after = before + speech.size() / 6 + 16000;
    ASSERT_TRUE(test::runUntil([&] { return microphone.hasSaidEverything() && heardOrFailed(sockets, after); }, 60s));
    ASSERT_FALSE(failed()) << controller->phase().failure->message.toStdString();
    controller->stopSession();
    ASSERT_TRUE(test::runUntil([&] { return !controller->isBusy(); }, 60s));
    ASSERT_NO_FATAL_FAILURE(expectPastedSavedAndRestored(target));
    const QString text = history.items().first().text;
    RecordProperty("recognized", text.toStdString());
    // The small English model gets few of these words right, but this one it always hears: audio that
    // lost samples or frames on the way would not give it.
    EXPECT_TRUE(text.contains(QStringLiteral("world"))) << text.toStdString();
}

TEST_F(LiveDictationTest, RefusedRecognitionEndsWithTheMessageAndPastesNothing)
{
    // Both attempts, the first and the retry, are refused.
    world->server.setFailure(QStringLiteral("/api/v1/transcribe"), devserver::FailureRule::answer(503));
    TargetApp target;
    ASSERT_TRUE(prepare(target));

    ASSERT_TRUE(dictate(3 * devserver::ScriptedRecognizer::halfSecond));
    ASSERT_EQ(controller->phase().kind, DictationPhase::Kind::error);
    EXPECT_EQ(controller->phase().failure->message.toStdString(),
              "Сервер Quorvel временно недоступен (ошибка 503) — попробуйте через минуту. Alt+R — начать заново.");
    EXPECT_TRUE(target.texts("text").isEmpty());
    EXPECT_TRUE(savedRecords().isEmpty());
}

TEST_F(LiveDictationTest, ErrorAfterWordsEndsWithTheMessageAndKeepsTheWordsInTheHistory)
{
    devserver::RecognitionBehaviour behaviour;
    behaviour.errorAfterMessages = 2;
    world->handler->setBehaviour(behaviour);
    TargetApp target;
    ASSERT_TRUE(prepare(target));

    const qsizetype sockets = world->handler->records().size();
    controller->start(DictationKind::quick);
    ASSERT_TRUE(test::runUntil([&] { return heardOrFailed(sockets, 0) && !controller->isBusy(); }, 20s));
    world->handler->setBehaviour({});
    ASSERT_EQ(controller->phase().kind, DictationPhase::Kind::error);
    EXPECT_FALSE(controller->phase().failure->message.isEmpty());
    ASSERT_EQ(savedRecords().size(), 1);
    EXPECT_TRUE(savedRecords().first().text.startsWith(QStringLiteral("one")))
        << savedRecords().first().text.toStdString();
}

} // namespace
} // namespace quorvel
