/*
 * End-to-end tests that run the built program on a test desktop with a virtual microphone. They
 * drive it with X key and pointer events from another client, then check the target app, the
 * clipboard and the history written to disk. A single Backend, shared by the whole suite, holds an
 * in-process development server, whose recognition handler records each socket's audio, and the
 * private keyring. Each test stores or clears a token in that keyring before the program reads it
 * at start. Tests wait on the program's log lines and the backend's records through runUntil, and
 * most failures print the program's output.
 */
#include "ClipboardContents.h"
#include "PrivateKeyring.h"
#include "QuorvelProgram.h"
#include "TargetApp.h"
#include "TestDesktop.h"
#include "VirtualMicrophone.h"

#include "DevServer.h"
#include "OtherXClient.h"
#include "PocketSphinxRecognizer.h"
#include "Recognizer.h"
#include "StreamingRecognitionHandler.h"
#include "core/api/DeviceIdentifier.h"
#include "core/api/QuorvelAPI.h"
#include "core/history/HistoryStore.h"
#include "platform/linux/KeychainTokenStorage.h"
#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11KeyCodes.h"
#include "platform/x11/XcbConnection.h"
#include "support/EventLoop.h"
#include "support/Speech.h"

#include "../../apps/paste_target/SampleClipboard.h"

#include <QFileInfo>
#include <QHash>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRect>

#include <csignal>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using test::ProgramHome;
using test::QuorvelProgram;
using test::TargetApp;

// Where a window is on the screen (xdotool); empty when it cannot say.
QRect windowGeometry(qint64 window)
{
    // xdotool's --shell output is made of KEY=VALUE lines, which are read into a map.
    QProcess tool;
    tool.start(QStringLiteral("xdotool"),
               {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    // A timeout or a nonzero exit gives an empty QRect, which the caller treats as a window that
    // is not on screen.
    if (!tool.waitForFinished(5000) || tool.exitCode() != 0)
        return {};
    QHash<QByteArray, int> values;
    for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
        // Lines that do not split into exactly two parts at '=' are skipped.
        const QList<QByteArray> pair = line.trimmed().split('=');
        if (pair.size() == 2)
            values.insert(pair[0], pair[1].toInt());
    }
    // A key that is missing reads as 0, so incomplete output gives a rectangle with zero parts.
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

// The backend of the whole executable, in this process, and the keyring on the desktop's bus.
struct Backend {
    // The server starts listening before anything asks it for its base URL.
    Backend()
    {
        server.listen();
        // The factory reads recognizesSpeech when it runs, not when it is made, so a test that
        // sets the flag before dictating gets PocketSphinx; otherwise it gets the scripted
        // recognizer.
        handler = new devserver::StreamingRecognitionHandler([this]() -> std::unique_ptr<devserver::Recognizer> {
            if (recognizesSpeech)
                return devserver::PocketSphinxRecognizer::create();
            return std::make_unique<devserver::ScriptedRecognizer>();
        });
        server.setRecognitionHandler(handler);
    }
    QString url() const { return server.baseURL().toString(); }

    devserver::DevServer server;
    devserver::StreamingRecognitionHandler *handler = nullptr;
    bool recognizesSpeech = false;
    test::PrivateKeyring keyring;
    QNetworkAccessManager network;
};

class ProgramDictationTest : public ::testing::Test {
protected:
    // One backend serves the whole suite, so its records pile up across tests. Each test therefore
    // counts the records before it acts and compares against that count.
    static void SetUpTestSuite() { backend = std::make_unique<Backend>(); }
    static void TearDownTestSuite() { backend.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(microphone.isOpen()) << "no virtual microphone: run under scripts/with-audio --silent";
        ASSERT_TRUE(backend->keyring.isRunning()) << backend->keyring.failure().toStdString();
        // Reset here so that one test's speech setting does not carry over into the next test.
        backend->recognizesSpeech = false;
        // Clears any token, so a test starts signed out unless it signs in itself.
        ASSERT_TRUE(storeToken(std::nullopt));
    }

    // Signs the development account in on the backend and leaves its token in the keyring, where the
    // program finds it at start (none: the keyring holds no token).
    static bool storeToken(std::optional<QString> token)
    {
        // nullopt is written as an empty string. The call waits up to 20 s and returns false on a
        // timeout or an exception.
        KeychainTokenStorage storage;
        std::optional<bool> stored;
        QCoro::Task<void> writing = storage.write(token.value_or(QString()));
        writing.then([&] { stored = true; }, [&](const std::exception &) { stored = false; });
        return test::runUntil([&] { return stored.has_value(); }, 20s) && *stored;
    }
    static std::optional<QString> signIn()
    {
        // Logs in with the default development account through the program's own API client.
        const devserver::DevAccount developer = devserver::DevServer::defaultAccount();
        QuorvelAPI api(&backend->network, {QUrl(backend->url())});
        std::optional<QString> token;
        bool ended = false;
        QCoro::Task<QuorvelAPI::Login> login = api.login(developer.email, developer.password, deviceID());
        login.then(
            [&](QuorvelAPI::Login answer) {
                token = answer.token;
                ended = true;
            },
            [&](const std::exception &) { ended = true; });
        // The result of runUntil is ignored: a timeout or an error leaves token empty, which the
        // caller treats as a failed sign-in.
        test::runUntil([&] { return ended; }, 20s);
        return token;
    }

    // The program started signed in and ready: its keys held.
    std::unique_ptr<QuorvelProgram> startSignedIn()
    {
        const std::optional<QString> token = signIn();
        // Returns null when signing in or storing the token fails; callers assert on that.
        if (!token || !storeToken(token))
            return nullptr;
        auto program = std::make_unique<QuorvelProgram>(home, backend->url());
        // A missing start-up line is reported as a failure, but the program is still returned, so
        // later steps run and print more of its output.
        if (!test::runUntil([&] { return program->outputContains("Start-up: done, 2 hot keys held"); }, 20s))
            ADD_FAILURE() << program->output().toStdString();
        return program;
    }

    // The target with the sample entry on the clipboard and its text field in front.
    static bool prepare(TargetApp &target)
    {
        x11::X11ActiveWindow window(x11::XcbConnection::open());
        // Waits for the target's ready message, has it copy the sample entry and focus its text
        // field, then waits until the active X window belongs to the target's process.
        return target.take("ready") && target.ask("copy", "copied") && target.ask("focus text", "focused text") &&
               test::runUntil([&] { return window.processIdentifier() == target.pid(); });
    }

    // Whether the backend heard `bytes` of audio on a socket opened after `sockets` others.
    static bool heard(qsizetype sockets, qint64 bytes)
    {
        const auto &records = backend->handler->records();
        // Only the newest socket is checked. With sockets = 2, at least 3 records must exist, and
        // the last must hold at least `bytes` of audio.
        return records.size() > sockets && records.last().audio.size() >= bytes;
    }

    QList<Transcript> savedRecords() const
    {
        // Opens a fresh store on the same data folder, so the result is what the program wrote to
        // disk.
        HistoryStore reread(home.dataFolder(), Clock::system());
        return reread.items();
    }

    inline static std::unique_ptr<Backend> backend;
    test::VirtualMicrophone microphone;
    ProgramHome home;
    // The keyboard is a separate X client on the test desktop's display, so its events reach the
    // program as if from another application.
    test::OtherXClient keyboard{test::TestDesktop::current()->server().display()};
    // optionKey and rKey are the two keys of the dictation shortcut, turned into X key codes.
    const quint8 optionKey = *x11::xKeyCodeForKeyCode(58);
    const quint8 rKey = *x11::xKeyCodeForKeyCode(15);
};

TEST_F(ProgramDictationTest, StartsSignedOutWithTheSettingsOpen)
{
    // SetUp cleared the token, so the program must start signed out, log the settings line and
    // show a window.
    QuorvelProgram program(home, backend->url());
    ASSERT_TRUE(
        test::runUntil([&] { return program.outputContains("Start-up: signed out, showing the settings"); }, 20s))
        << program.output().toStdString();
    EXPECT_TRUE(test::runUntil([&] { return !program.visibleWindows().isEmpty(); }, 10s));
}

TEST_F(ProgramDictationTest, HeldDictationKeyPastesTheSpokenWordsAndGivesTheClipboardBack)
{
    // The test is skipped when the speech tools are missing, but a missing recognition model is an
    // assertion failure.
    if (!test::canSpeak())
        GTEST_SKIP() << "espeak-ng and sox make the speech";
    ASSERT_NE(devserver::PocketSphinxRecognizer::create(), nullptr) << "the English model is not installed";
    backend->recognizesSpeech = true;
    microphone.setFiller(test::VirtualMicrophone::Filler::silence);
    constexpr qint64 bytesPerSecond = 48000 * 4;
    // One second of zero bytes at bytesPerSecond follows the words, so the recording does not end
    // right after the last word.
    const QByteArray speech =
        test::spokenEnglish(QStringLiteral("hello world. this is a test of the recognition"), 48000, 2) +
        QByteArray(bytesPerSecond, '\0');
    std::unique_ptr<QuorvelProgram> program = startSignedIn();
    ASSERT_NE(program, nullptr);
    TargetApp target;
    ASSERT_TRUE(prepare(target));

    // Alt+R held while the words are said.
    const qsizetype sockets = backend->handler->records().size();
    keyboard.press(optionKey);
    keyboard.press(rKey);
    // Waits for a new socket to receive anything at all (0 bytes) before speaking, so no words are
    // played before the program records.
    ASSERT_TRUE(test::runUntil([&] { return heard(sockets, 0); }, 20s)) << program->output().toStdString();
    const qint64 before = backend->handler->records().last().audio.size();
    microphone.say(speech);
    // The keys are held until the backend has heard at least this many bytes, so releasing them
    // does not cut off the end of the speech.
    const qint64 after = before + speech.size() / 6 + 16000;
    ASSERT_TRUE(test::runUntil([&] { return microphone.hasSaidEverything() && heard(sockets, after); }, 60s))
        << program->output().toStdString();
    keyboard.release(rKey);
    keyboard.release(optionKey);

    // Waiting for any Insertion line first means a different outcome fails on the next check with
    // the output shown, not on a timeout.
    ASSERT_TRUE(test::runUntil([&] { return program->outputContains("Insertion: "); }, 60s))
        << program->output().toStdString();
    EXPECT_TRUE(program->outputContains("Insertion: pasted")) << program->output().toStdString();
    ASSERT_EQ(savedRecords().size(), 1);
    const QString text = savedRecords().first().text;
    EXPECT_TRUE(text.contains(QStringLiteral("world"))) << text.toStdString();
    // The target must have received the paste keystroke with ctrl held.
    EXPECT_TRUE(target.take("key code=55 mods=ctrl"));
    // One of the field's texts must equal the saved record's text.
    EXPECT_TRUE(test::runUntil([&] { return target.texts("text").contains(text); }, 10s));

    // The sample entry is back on the clipboard once the program gives it back.
    EXPECT_TRUE(test::runUntil(
        [&] {
            const auto clipboard = test::readClipboard();
            // Passes only once the clipboard's first entry is the sample entry that prepare
            // copied.
            return !clipboard.isEmpty() && clipboard.first() == sampleClipboard().first();
        },
        10s));
}

TEST_F(ProgramDictationTest, HeldDictationKeyWhileThePanelHoldsTheKeyboardPastesIntoTheWindowBehindIt)
{
    std::unique_ptr<QuorvelProgram> program = startSignedIn();
    ASSERT_NE(program, nullptr);
    TargetApp target;
    ASSERT_TRUE(prepare(target));

    // A panel dictation: a tap starts it, a second tap stops it; the panel shows its words.
    qsizetype sockets = backend->handler->records().size();
    // A tap, not a hold, starts a panel dictation; SetUp cleared recognizesSpeech, so the scripted
    // recognizer answers.
    keyboard.tap({optionKey, rKey});
    ASSERT_TRUE(test::runUntil([&] { return heard(sockets, 3 * devserver::ScriptedRecognizer::halfSecond); }, 20s))
        << program->output().toStdString();
    keyboard.tap({optionKey, rKey});
    // Both the saved record and the idle line are awaited, so the panel dictation is over before
    // the panel is looked for.
    ASSERT_TRUE(
        test::runUntil([&] { return savedRecords().size() == 1 && program->outputContains("Dictation: idle"); }, 20s))
        << program->output().toStdString();
    // The panel: the program's largest window on screen.
    qint64 panel = 0;
    QRect frame;
    // Picks the window with the largest area. A window whose geometry cannot be read has zero
    // area, and since frame starts with zero area, such a window is never picked.
    for (const qint64 shown : program->visibleWindows()) {
        const QRect geometry = windowGeometry(shown);
        if (geometry.width() * geometry.height() > frame.width() * frame.height()) {
            panel = shown;
            frame = geometry;
        }
    }
    ASSERT_FALSE(frame.isEmpty()) << "the panel is not on screen";

    // A click into the panel's text: the panel takes the keyboard from the target.
    keyboard.movePointer(qint16(frame.center().x()), qint16(frame.center().y()));
    // A button-1 click at the panel's centre; the test then waits until the active window belongs
    // to the program.
    keyboard.pressButton(1);
    keyboard.releaseButton(1);
    x11::X11ActiveWindow window(x11::XcbConnection::open());
    ASSERT_TRUE(test::runUntil([&] { return window.processIdentifier() == qint32(program->pid()); }, 10s))
        << "the panel did not take the keyboard";

    // Alt+R held: a quick dictation, which puts the panel away so the target gets the keyboard back.
    sockets = backend->handler->records().size();
    // The socket count is taken again, so only the held dictation's socket is checked.
    keyboard.press(optionKey);
    keyboard.press(rKey);
    ASSERT_TRUE(test::runUntil([&] { return heard(sockets, 4 * devserver::ScriptedRecognizer::halfSecond); }, 20s))
        << program->output().toStdString();
    keyboard.release(rKey);
    keyboard.release(optionKey);

    ASSERT_TRUE(test::runUntil([&] { return program->outputContains("Insertion: "); }, 30s))
        << program->output().toStdString();
    EXPECT_TRUE(program->outputContains("Insertion: pasted")) << program->output().toStdString();
    const QList<Transcript> records = savedRecords();
    // There are two records, one from the panel dictation and one from this dictation;
    // records.first() is checked as this dictation's.
    ASSERT_EQ(records.size(), 2);
    const QString text = records.first().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("one"))) << text.toStdString();
    EXPECT_TRUE(test::runUntil([&] { return target.texts("text").contains(text); }, 10s))
        << "the target got: " << target.texts("text").join(u'|').toStdString();
    // The panel window must be gone, and the target must hold the keyboard again.
    EXPECT_FALSE(program->visibleWindows().contains(panel)) << "the panel stayed on screen";
    EXPECT_EQ(window.processIdentifier(), target.pid());
}

TEST_F(ProgramDictationTest, KilledTheMomentThePasteArrivesItsRecordIsInTheHistory)
{
    std::unique_ptr<QuorvelProgram> program = startSignedIn();
    ASSERT_NE(program, nullptr);
    TargetApp target;
    ASSERT_TRUE(prepare(target));

    // Alt+R held for a quick dictation of some scripted words, then let go.
    const qsizetype sockets = backend->handler->records().size();
    keyboard.press(optionKey);
    keyboard.press(rKey);
    // Waits until the backend has both heard the audio and sent something back, so the dictation
    // has words when the keys are let go.
    ASSERT_TRUE(test::runUntil(
        [&] {
            return heard(sockets, 3 * devserver::ScriptedRecognizer::halfSecond) &&
                   !backend->handler->records().last().sent.isEmpty();
        },
        20s))
        << program->output().toStdString();
    keyboard.release(rKey);
    keyboard.release(optionKey);

    // The program dies as the paste reaches the target: nothing after the paste gets to run.
    ASSERT_TRUE(target.take("key code=55 mods=ctrl")) << program->output().toStdString();
    ::kill(pid_t(program->pid()), SIGKILL);
    // SIGKILL gives the program no chance to clean up, so whatever is on disk afterward was
    // written no later than the moment the target saw the paste.
    ASSERT_TRUE(program->waitForEnd(20s));

    const QList<Transcript> records = savedRecords();
    ASSERT_EQ(records.size(), 1) << program->output().toStdString();
    EXPECT_TRUE(records.first().text.startsWith(QStringLiteral("one"))) << records.first().text.toStdString();
    // The record was saved as a finished dictation, not a cancelled one.
    EXPECT_FALSE(records.first().cancelled);
}

TEST_F(ProgramDictationTest, QuitDuringADictationKeepsItsWordsInTheHistory)
{
    std::unique_ptr<QuorvelProgram> program = startSignedIn();
    ASSERT_NE(program, nullptr);

    // A tap of Alt+R: a panel dictation that goes on after the release.
    const qsizetype sockets = backend->handler->records().size();
    // A tap leaves the dictation recording after the keys are let go.
    keyboard.tap({optionKey, rKey});
    ASSERT_TRUE(test::runUntil([&] { return heard(sockets, 3 * devserver::ScriptedRecognizer::halfSecond); }, 20s))
        << program->output().toStdString();
    // Something must have come back from the backend before the quit, so there are words to keep.
    ASSERT_TRUE(test::runUntil([&] { return !backend->handler->records().last().sent.isEmpty(); }, 10s));
    ASSERT_TRUE(program->outputContains("Dictation: recording"));

    // The session ends: SIGTERM at logout.
    program->terminate();
    ASSERT_TRUE(program->waitForEnd(20s));
    // Exit code 0 shows the program handled SIGTERM and shut down normally.
    EXPECT_EQ(program->process().exitCode(), 0) << program->output().toStdString();
    const QList<Transcript> records = savedRecords();
    ASSERT_EQ(records.size(), 1) << program->output().toStdString();
    EXPECT_TRUE(records.first().text.startsWith(QStringLiteral("one"))) << records.first().text.toStdString();
    // The interrupted dictation keeps its words but is marked cancelled, unlike the killed one in
    // the test above.
    EXPECT_TRUE(records.first().cancelled);
}

} // namespace
} // namespace quorvel
