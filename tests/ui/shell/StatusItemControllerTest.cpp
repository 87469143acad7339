/*
 * Checks StatusItemController, the tray item that sits over the session's dictation controller and
 * settings, the panel controller and an updater. TrayFixture adds the updater and a fake
 * environment: tray availability read from a field, a 1 ms tray poll, Control never held and no
 * real tray icon. The item is built lazily by item(). Tests open the menu by emitting its
 * aboutToShow signal, read its titles, shortcuts and enabling, then trigger entries, click the
 * item and draw its icons.
 */
#include "ShellFixture.h"

#include "BuildConfig.h"
#include "core/api/SiteLinks.h"
#include "core/hotkeys/HotKey.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/shell/StatusItemController.h"
#include "ui/shell/Updater.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::ui::test {
namespace {

using quorvel::test::drainEvents;

// The panel controller's world with an updater and a tray icon whose surroundings the test decides.
class TrayFixture : public ShellFixture {
public:
    // Updater(QString()) is an updater without a feed; trayAvailable is a plain field that the
    // environment reads on each query, so a test can flip it later.
    explicit TrayFixture(Updater updater = Updater(QString()), bool trayAvailable = true)
        : updater(std::move(updater)), trayAvailable(trayAvailable)
    {
    }
    // The controller outlives this part of the fixture and may still report a phase while it ends its
    // session; the item and the panel controller are gone by then.
    ~TrayFixture() { session.controller.onStateChange = nullptr; }

    // Builds the item on first call rather than in the constructor, so a test can set
    // onStateChange or the tray field first.
    StatusItemController &item()
    {
        if (!m_item) {
            StatusItemEnvironment environment;
            environment.trayAvailable = [this] { return trayAvailable; };
            environment.trayPoll = std::chrono::milliseconds(1);
            environment.controlHeld = [] { return false; };
            environment.makeTrayIcon = false;
            m_item = std::make_unique<StatusItemController>(session.controller, session.settings, *panel, updater,
                                                            environment);
        }
        return *m_item;
    }

    // Titles and enabling as the menu shows them when it opens.
    QStringList menuSeen()
    {
        // Emitting aboutToShow lets the item refresh its titles as it would when the menu really
        // opens.
        emit item().menu()->aboutToShow();
        QStringList seen;
        for (QAction *action : item().menu()->actions()) {
            // Separators read as an em dash; other entries read their title, then a tab and the
            // shortcut if one is set, then " [off]" when disabled.
            if (action->isSeparator())
                seen << QStringLiteral("—");
            else
                seen << action->text() +
                            (action->shortcut().isEmpty() ? QString() : u'\t' + action->shortcut().toString()) +
                            (action->isEnabled() ? QString() : QStringLiteral(" [off]"));
        }
        return seen;
    }

    Updater updater;
    bool trayAvailable;

private:
    std::unique_ptr<StatusItemController> m_item;
};

// The quit title differs when build::isDevelopmentBuild is set.
const QString quitTitle =
    build::isDevelopmentBuild ? QStringLiteral("Выйти из Quorvel Dev") : QStringLiteral("Выйти из Quorvel");

TEST(StatusItemController, MenuTitlesEnablingAndIconFollowEveryPhase)
{
    struct Case {
        const char *phase;
        std::function<void(TrayFixture &)> reach;
        QString toggleTitle;
        bool toggleEnabled;
        bool busyIcon;
    };
    const QString key = HotKey::defaultDictation().displayString();
    // "starting" sets up the fake's token gate before start; "finishing" records, speaks and
    // stops; "error" reports a hot-key conflict and leaves the toggle as it is when idle.
    const std::vector<Case> cases{
        {"idle", [](TrayFixture &) {}, "Диктовка в окошке (" + key + ")", true, false},
        {"starting",
         [](TrayFixture &f) {
             f.session.fake.tokenGate.emplace();
             f.session.controller.start(DictationKind::panel);
             drainEvents();
         },
         "Остановить диктовку (" + key + ")", true, true},
        {"recording", [](TrayFixture &f) { f.session.startRecording(DictationKind::panel); },
         "Остановить диктовку (" + key + ")", true, true},
        {"finishing",
         [](TrayFixture &f) {
             f.session.startRecording(DictationKind::panel);
             f.session.say(QStringLiteral("текст"));
             f.session.stop();
         },
         "Остановить диктовку (" + key + ")", false, true},
        {"error", [](TrayFixture &f) { f.session.controller.reportHotKeyConflicts({QStringLiteral("⌥R")}); },
         "Диктовка в окошке (" + key + ")", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.phase);
        TrayFixture f;
        // Refreshes the icon on each state change, so showsBusyIcon follows the phase.
        f.session.controller.onStateChange = [&f] { f.item().refreshIcon(); };
        f.item();
        c.reach(f);
        // Guards that only the finishing case actually reached finishing, the one phase where the
        // toggle entry is disabled.
        ASSERT_EQ(f.session.controller.phase().kind == DictationPhase::Kind::finishing,
                  QString::fromLatin1(c.phase) == "finishing");
        const QString panelKey = HotKey::defaultPanel().displayString();
        EXPECT_EQ(f.menuSeen(),
                  QStringList({c.toggleTitle + (c.toggleEnabled ? "" : " [off]"), "Показать окошко (" + panelKey + ")",
                               "—", "Настройки…\tCtrl+,", "—", quitTitle + "\tCtrl+Q"}));
        EXPECT_EQ(f.item().showsBusyIcon(), c.busyIcon);
        EXPECT_EQ(f.item().accessibleDescription(),
                  c.busyIcon ? QStringLiteral("Quorvel — идёт диктовка") : QStringLiteral("Quorvel"));
        EXPECT_TRUE(f.item().toolTip().endsWith(QStringLiteral("Клик — диктовка, правый клик — меню")));
    }
}

TEST(StatusItemController, MenuTitlesNameTheKeysOfTheMomentTheMenuOpens)
{
    TrayFixture f;
    f.menuSeen();
    // The menu has been opened once; after the record hot key changes to Ctrl+Shift+V, reopening
    // shows the new key because titles are built each time the menu opens.
    const HotKey changed{HotKey::keyCodeV, HotKey::controlMask | HotKey::shiftMask};
    f.session.settings.setRecordHotKey(changed);
    EXPECT_EQ(f.menuSeen().first(), "Диктовка в окошке (" + changed.displayString() + ")");
}

// Without a feed there are six entries and the update remedy opens the download page; with a feed
// a seventh entry at index 4 follows Settings, and both it and checkForUpdates go to the framework
// callback without opening any page.
TEST(StatusItemController, TheUpdateItemIsThereOnlyWithAFeed)
{
    int frameworkChecks = 0;
    QList<QUrl> opened;
    const auto open = [&opened](const QUrl &url) { opened << url; };
    {
        TrayFixture f(Updater(
            QString(), [&frameworkChecks] { ++frameworkChecks; }, open));
        EXPECT_EQ(f.menuSeen().size(), 6);
        EXPECT_FALSE(f.menuSeen().contains(QStringLiteral("Проверить обновления…")));
        // Without a feed the update remedy sends the user to the download page.
        f.updater.checkForUpdates();
        f.updater.checkThroughFramework();
        EXPECT_EQ(opened, QList<QUrl>{downloadPageURL()});
        EXPECT_EQ(frameworkChecks, 0);
    }
    opened.clear();
    {
        TrayFixture f(Updater(
            QStringLiteral("https://example.org/feed.xml"), [&frameworkChecks] { ++frameworkChecks; }, open));
        const QStringList seen = f.menuSeen();
        ASSERT_EQ(seen.size(), 7);
        EXPECT_EQ(seen[4], QStringLiteral("Проверить обновления…"));
        f.item().menu()->actions()[4]->trigger();
        EXPECT_EQ(frameworkChecks, 1);
        f.updater.checkForUpdates();
        EXPECT_EQ(frameworkChecks, 2);
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST(StatusItemController, LeftClickTogglesAndRightOrControlClickOnlyOpensTheMenu)
{
    struct Case {
        const char *name;
        Qt::MouseButton button;
        bool control;
        bool startsDictation;
    };
    const std::vector<Case> cases{
        {"left", Qt::LeftButton, false, true},
        {"right", Qt::RightButton, false, false},
        {"control-left", Qt::LeftButton, true, false},
        {"middle", Qt::MiddleButton, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TrayFixture f;
        // clicked takes the button and whether Control is held; a Control-left click acts like a
        // right click.
        f.item().clicked(c.button, c.control);
        drainEvents();
        EXPECT_EQ(f.session.controller.isBusy(), c.startsDictation);
        // The middle button neither starts a dictation nor opens the menu.
        const bool menuExpected = !c.startsDictation && c.button != Qt::MiddleButton;
        EXPECT_EQ(f.item().menu()->isVisible(), menuExpected);
        if (menuExpected) {
            EXPECT_EQ(f.item().toggleItem()->text(),
                      "Диктовка в окошке (" + HotKey::defaultDictation().displayString() + ")")
                << "refreshed before it opened";
        }
        f.item().menu()->hide();
    }

    // A second left click stops the dictation the first started.
    TrayFixture f;
    f.item().clicked(Qt::LeftButton, false);
    drainEvents();
    ASSERT_EQ(f.session.controller.phase().kind, DictationPhase::Kind::recording);
    f.item().clicked(Qt::LeftButton, false);
    // The second left click moves from recording to finishing without draining events first.
    EXPECT_EQ(f.session.controller.phase().kind, DictationPhase::Kind::finishing);
}

TEST(StatusItemController, MenuItemsShowThePanelOpenTheSettingsAndQuit)
{
    TrayFixture f;
    int quits = 0;
    f.item().onQuit = [&quits] { ++quits; };
    f.menuSeen();
    f.item().panelItem()->trigger();
    ASSERT_NE(f.panel->panel(), nullptr);
    EXPECT_TRUE(f.panel->panel()->isVisible());
    EXPECT_FALSE(f.state.showingSettings());

    // Index 3 is Settings: it turns the settings on, and the panel takes the 640 × 480 settings
    // size.
    f.item().menu()->actions()[3]->trigger();
    EXPECT_TRUE(f.state.showingSettings());
    EXPECT_EQ(f.frame().size(), QSize(640, 480));

    f.item().toggleItem()->trigger();
    drainEvents();
    EXPECT_TRUE(f.session.controller.isBusy());

    // The last entry is Quit, which calls onQuit.
    f.item().menu()->actions().last()->trigger();
    EXPECT_EQ(quits, 1);
}

TEST(StatusItemController, WithoutATrayThePanelShowsOnceUntilATrayAppears)
{
    // With no tray, making the item shows the panel and starts polling for a tray every
    // millisecond; once it sees one it stops polling and does not show the panel again.
    TrayFixture f(Updater(QString()), false);
    f.item();
    ASSERT_NE(f.panel->panel(), nullptr);
    EXPECT_TRUE(f.panel->panel()->isVisible());
    f.panel->panel()->hide();

    EXPECT_TRUE(f.item().isLookingForTray());
    f.trayAvailable = true;
    // The poll runs every millisecond here; once it saw the tray it stops looking.
    EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.item().isLookingForTray(); }, 5000));
    EXPECT_FALSE(f.panel->panel()->isVisible()) << "shown once, not again";

    TrayFixture withTray;
    withTray.item();
    EXPECT_EQ(withTray.panel->panel(), nullptr) << "a tray is there: the panel waits to be asked";
}

TEST(StatusItemController, IconsAreMonochromeWhenIdleAndRedWhenBusy)
{
    const QImage idle = StatusItemController::idleIcon().pixmap(24).toImage();
    const QImage busy = StatusItemController::busyIcon().pixmap(24).toImage();
    ASSERT_FALSE(idle.isNull());
    ASSERT_FALSE(busy.isNull());
    // Idle counts visible pixels with HSV saturation above 40 and expects none; busy counts pixels
    // that are nearly opaque, red above 200 and green below 120, and expects more than 30.
    int idleColoured = 0;
    int busyRed = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const QColor i = idle.pixelColor(x, y);
            if (i.alpha() > 0 && i.hsvSaturation() > 40)
                ++idleColoured;
            const QColor b = busy.pixelColor(x, y);
            if (b.alpha() > 200 && b.red() > 200 && b.green() < 120)
                ++busyRed;
        }
    EXPECT_EQ(idleColoured, 0);
    EXPECT_GT(busyRed, 30) << "a filled red microphone";

    // Drawn for each size a tray asks for, filling the square it is given.
    for (const int side : {16, 22, 48}) {
        SCOPED_TRACE(side);
        const QImage drawn = StatusItemController::idleIcon().pixmap(side).toImage();
        ASSERT_EQ(drawn.size(), QSize(side, side));
        int covered = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                covered += drawn.pixelColor(x, y).alpha() > 128 ? 1 : 0;
        EXPECT_GT(covered, side * side / 20) << "the microphone, not an empty square";
    }
}

} // namespace
} // namespace quorvel::ui::test
