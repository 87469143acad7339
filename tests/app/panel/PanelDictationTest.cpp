#include "FakeTokenStorage.h"
#include "OtherXClient.h"
#include "TestDesktop.h"
#include "VirtualMicrophone.h"

#include "DevServer.h"
#include "Recognizer.h"
#include "StreamingRecognitionHandler.h"
#include "app/root/ApplicationRoot.h"
#include "base/DefaultsStore.h"
#include "core/api/DeviceIdentifier.h"
#include "core/modes/ProcessingMode.h"
#include "engine/session/DictationController.h"
#include "platform/x11/X11KeyCodes.h"
#include "support/EventLoop.h"
#include "support/TemporaryFolder.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/MenuItems.h"
#include "ui/kit/MenuTexts.h"
#include "ui/menus/ProcessMenu.h"
#include "ui/panel/DictationFace.h"
#include "ui/panel/HistoryList.h"
#include "ui/panel/HistoryListModel.h"
#include "ui/panel/HistorySidebar.h"
#include "ui/panel/PanelHeader.h"
#include "ui/panel/PanelView.h"
#include "ui/panel/SearchField.h"
#include "ui/panel/SidebarSlot.h"
#include "ui/shell/PanelController.h"
#include "ui/transcript/CaptionEditor.h"
#include "ui/transcript/SplitView.h"
#include "ui/transcript/TranscriptArea.h"
#include "ui/transcript/VersionRail.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// The whole application made by its own composition in this process, once (the platform installs
// once per process), against the development backend in this process with the scripted recognizer
// ("one two three ...", one word per half second of the microphone's audio), signed in with the
// development account.
struct Application {
    Application()
    {
        server.listen();
        handler = new devserver::StreamingRecognitionHandler([]() -> std::unique_ptr<devserver::Recognizer> {
            return std::make_unique<devserver::ScriptedRecognizer>();
        });
        server.setRecognitionHandler(handler);
    }

    // The token as the keyring would hand it over at start; false when the backend refused the login.
    bool signIn()
    {
        const devserver::DevAccount developer = devserver::DevServer::defaultAccount();
        std::optional<QString> token;
        bool ended = false;
        QCoro::Task<QuorvelAPI::Login> login = api().login(developer.email, developer.password, deviceID());
        login.then(
            [&](QuorvelAPI::Login answer) {
                token = answer.token;
                ended = true;
            },
            [&](const std::exception &) { ended = true; });
        test::runUntil([&] { return ended; }, 20s);
        storage->stored = token;
        return token.has_value();
    }

    bool launch()
    {
        ApplicationOptions options;
        options.defaults = &defaults;
        options.api = api();
        options.tokenStorage = storage;
        options.historyFolder = folder.path();
        options.startCrashReporter = false;
        delegate = launchApplication(std::move(options));
        return test::runUntil([&] { return delegate->account().token().has_value(); }, 20s);
    }

    QuorvelAPI api() { return QuorvelAPI(&network, {server.baseURL()}); }

    devserver::DevServer server;
    devserver::StreamingRecognitionHandler *handler = nullptr;
    QNetworkAccessManager network;
    MemoryDefaultsStore defaults;
    test::TemporaryFolder folder;
    std::shared_ptr<test::FakeTokenStorage> storage = std::make_shared<test::FakeTokenStorage>();
    std::unique_ptr<AppDelegate> delegate;
};

class PanelDictationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        application = std::make_unique<Application>();
        signedIn = application->signIn() && application->launch();
    }
    static void TearDownTestSuite()
    {
        if (application && application->delegate)
            test::runUntil([] { return !application->delegate->dictation().isBusy(); });
        application.reset();
        test::drainEvents();
    }

    void SetUp() override
    {
        ASSERT_TRUE(microphone.isOpen()) << "no virtual microphone: run under scripts/with-audio --silent";
        ASSERT_TRUE(signedIn) << "the application did not start signed in";
        ASSERT_TRUE(keyboard.isConnected());
        settings().setMode(ModeChoice::builtIn(ProcessingMode::asIs));
    }

    void TearDown() override
    {
        // A menu left open by a failure would take the next test's keys.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMenu *>(widget) && widget->isVisible())
                widget->close();
        }
        EXPECT_TRUE(test::runUntil([&] { return !dictation().isBusy() && dictation().jobs().empty(); }, 20s));
        settings().setMode(ModeChoice::builtIn(ProcessingMode::asIs));
    }

    static DictationController &dictation() { return application->delegate->dictation(); }
    static AppSettings &settings() { return application->delegate->settings(); }
    static HistoryStore &history() { return application->delegate->history(); }

    // The panel's root view; null before the panel is made.
    static ui::PanelView *panelView()
    {
        ui::FloatingPanel *panel = application->delegate->panel().panel();
        return panel ? panel->findChild<ui::PanelView *>() : nullptr;
    }
    static bool panelShown()
    {
        ui::FloatingPanel *panel = application->delegate->panel().panel();
        return panel && panel->isVisible();
    }
    // The dictation face's parts as the panel shows them now (the face is made anew when it returns).
    static ui::DictationFace *face()
    {
        ui::PanelView *view = panelView();
        return view ? view->dictationFace() : nullptr;
    }
    static ui::TranscriptArea *area()
    {
        ui::DictationFace *shown = face();
        return shown ? qobject_cast<ui::TranscriptArea *>(shown->transcriptArea()) : nullptr;
    }
    static ui::SplitView *shownSplitView()
    {
        ui::TranscriptArea *shown = area();
        return shown && shown->splitView() && shown->splitView()->isVisible() ? shown->splitView() : nullptr;
    }

    // A tap of the dictation key (Alt+R) by another client: a short press starts a panel dictation, a
    // press while one runs stops it.
    void tapDictationKey() { keyboard.tap({optionKey, rKey}); }

    // Whether the backend heard `bytes` of audio on a socket opened after `sockets` others.
    static bool heard(qsizetype sockets, qint64 bytes)
    {
        const auto &records = application->handler->records();
        return records.size() > sockets && records.last().audio.size() >= bytes;
    }

    // A tapped dictation of about three words; `whileRecording` looks at the panel before the second
    // tap stops it. Answers the new record.
    std::optional<Transcript> dictate(const std::function<void()> &whileRecording = {})
    {
        const qsizetype records = history().items().size();
        const qsizetype sockets = application->handler->records().size();
        tapDictationKey();
        if (!test::runUntil([&] { return heard(sockets, 3 * devserver::ScriptedRecognizer::halfSecond); }, 20s)) {
            ADD_FAILURE() << "the backend heard no dictation";
            return std::nullopt;
        }
        EXPECT_EQ(dictation().kind(), DictationKind::panel);
        if (whileRecording)
            whileRecording();
        tapDictationKey();
        if (!test::runUntil([&] { return !dictation().isBusy(); }, 20s)) {
            ADD_FAILURE() << "the second tap did not stop the dictation";
            return std::nullopt;
        }
        EXPECT_EQ(dictation().phase(), DictationPhase::idle());
        if (history().items().size() != records + 1) {
            ADD_FAILURE() << "no new record";
            return std::nullopt;
        }
        return history().items().first();
    }

    // The item of a built-in mode in the visible popup menu.
    static QAction *menuItem(ProcessingMode mode)
    {
        const QString title = ui::titleWithSubtitle(mode.title(), mode.summary());
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *menu = qobject_cast<QMenu *>(widget);
            if (!menu || !menu->isVisible())
                continue;
            for (QAction *action : menu->actions()) {
                if (ui::menuItemTitle(action) == title)
                    return action;
            }
        }
        return nullptr;
    }

    inline static std::unique_ptr<Application> application;
    inline static bool signedIn = false;
    test::VirtualMicrophone microphone;
    test::OtherXClient keyboard{test::TestDesktop::current()->server().display()};
    const quint8 optionKey = *x11::xKeyCodeForKeyCode(58);
    const quint8 rKey = *x11::xKeyCodeForKeyCode(15);
};

TEST_F(PanelDictationTest, TappedDictationShowsTheLiveCaptionThenTheRecord)
{
    const std::optional<Transcript> record = dictate([] {
        // The words reach the panel's caption while the dictation still records: the confirmed words
        // and the dimmed live word, as the backend sends them.
        ASSERT_TRUE(test::runUntil(
            [] {
                return panelShown() && area() && area()->caption() &&
                       area()->caption()->storedText().startsWith(QStringLiteral("one two"));
            },
            20s))
            << (area() && area()->caption() ? area()->caption()->storedText().toStdString() : "no caption");
        EXPECT_EQ(dictation().phase().kind, DictationPhase::Kind::recording);
        EXPECT_TRUE(area()->caption()->isVisible());
    });
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->text.startsWith(QStringLiteral("one two three"))) << record->text.toStdString();

    // After the stop the caption holds the record, all of it confirmed and editable.
    ASSERT_TRUE(test::runUntil(
        [&] { return area() && area()->caption() && area()->caption()->storedText() == record->text; }, 10s))
        << (area() && area()->caption() ? area()->caption()->storedText().toStdString() : "no caption");
    ui::CaptionEditor *caption = area()->caption();
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->tailLength(), 0);
    EXPECT_EQ(caption->confirmedLength(), record->text.size());
    EXPECT_EQ(dictation().currentID(), record->id);
    EXPECT_EQ(shownSplitView(), nullptr);
}

TEST_F(PanelDictationTest, RewritesOfTheBackendBecomeVersionsOnTheRail)
{
    // A mode other than "Как есть": the end of the dictation sends the record to the backend's rewrite,
    // which adds " (но это не точно)".
    settings().setMode(ModeChoice::builtIn(ProcessingMode::postirony));
    const std::optional<Transcript> record = dictate();
    ASSERT_TRUE(record);

    ASSERT_TRUE(test::runUntil(
        [&] {
            return shownSplitView() && dictation().jobs().empty() && shownSplitView()->versionEditor() &&
                   shownSplitView()->versionEditor()->isVisible() &&
                   shownSplitView()->versionEditor()->storedText() ==
                       record->text + QStringLiteral(" (но это не точно)");
        },
        20s))
        << (shownSplitView() && shownSplitView()->versionEditor()
                ? shownSplitView()->versionEditor()->storedText().toStdString()
                : "no split view");
    ui::SplitView *split = shownSplitView();
    EXPECT_EQ(split->sourceEditor()->storedText(), record->text);
    // One version alone needs no rail.
    EXPECT_FALSE(split->railColumn()->isVisible());

    // The process menu of the version pane rewrites it again "Для ИИ": a second version, and with two
    // dots the rail stands beside the version, the newest selected on top.
    ASSERT_NE(split->processButton(), nullptr);
    QTest::mouseClick(split->processButton(), Qt::LeftButton);
    ASSERT_TRUE(test::runUntil([] { return menuItem(ProcessingMode::prompt) != nullptr; }));
    menuItem(ProcessingMode::prompt)->trigger();
    const QString prompted = QStringLiteral("Задача: ") + record->text;
    ASSERT_TRUE(test::runUntil(
        [&] {
            ui::SplitView *shown = shownSplitView();
            return shown && dictation().jobs().empty() && shown->rail()->dots().size() == 2 &&
                   shown->versionEditor()->storedText() == prompted;
        },
        20s))
        << (shownSplitView() ? shownSplitView()->versionEditor()->storedText().toStdString() : "no split view");
    split = shownSplitView();
    EXPECT_TRUE(split->railColumn()->isVisible());
    EXPECT_TRUE(split->rail()->isVisible());
    // The newest version on top and selected, the first one below; no rewrite is pending any more.
    const QList<ui::RailDot *> dots = split->rail()->dots();
    EXPECT_FALSE(dots[0]->isPending());
    EXPECT_FALSE(dots[1]->isPending());
    EXPECT_TRUE(dots[0]->isSelected());
    EXPECT_FALSE(dots[1]->isSelected());
    EXPECT_TRUE(dots[0]->help().startsWith(ProcessingMode(ProcessingMode::prompt).title()))
        << dots[0]->help().toStdString();
    EXPECT_TRUE(dots[1]->help().startsWith(ProcessingMode(ProcessingMode::postirony).title()))
        << dots[1]->help().toStdString();
    EXPECT_EQ(split->sourceEditor()->storedText(), record->text);
    ASSERT_EQ(history().items().first().versions.size(), 2);
}

TEST_F(PanelDictationTest, HistorySidebarFindsTheRecordByOneOfItsWords)
{
    // Another record whose text has none of the scripted words.
    const Transcript other = history().add(QStringLiteral("совсем другая запись"), 2.0, false);
    const std::optional<Transcript> record = dictate();
    ASSERT_TRUE(record);

    // The sidebar button of the header opens the sidebar with both records listed.
    ASSERT_TRUE(test::runUntil([] { return face() && face()->header(); }));
    if (!application->delegate->panelState().sidebarOpen())
        QTest::mouseClick(face()->header()->sidebarButton(), Qt::LeftButton);
    ASSERT_TRUE(test::runUntil(
        [] { return face() && face()->sidebarSlot()->sidebar() && face()->sidebarSlot()->sidebar()->isVisible(); }));
    ui::HistorySidebar *sidebar = face()->sidebarSlot()->sidebar();
    ASSERT_TRUE(test::runUntil(
        [&] { return sidebar->model()->rowOf(record->id) >= 0 && sidebar->model()->rowOf(other.id) >= 0; }));

    // A word of the record, typed into the search with a stray space: its row stays, the other goes.
    const QString word = record->text.split(u' ').at(1);
    sidebar->searchField()->edit()->setFocus();
    QTest::keyClicks(sidebar->searchField()->edit(), QStringLiteral(" ") + word.toUpper());
    ASSERT_TRUE(test::runUntil([&] { return sidebar->model()->rowOf(other.id) < 0; }))
        << "the search for " << word.toStdString() << " kept the other record";
    EXPECT_GE(sidebar->model()->rowOf(record->id), 0) << word.toStdString();
    EXPECT_TRUE(sidebar->showsList());
    EXPECT_EQ(sidebar->model()->entry(sidebar->model()->rowOf(record->id)).text, record->text);
}

} // namespace
} // namespace quorvel
