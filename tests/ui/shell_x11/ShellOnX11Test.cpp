#include "ControllerFixture.h"
#include "Printing.h"

#include "base/DefaultsStore.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "platform/x11/OtherXClient.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"
#include "support/EventLoop.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/controls/PanelState.h"
#include "ui/shell/PanelController.h"
#include "ui/shell/StatusItemController.h"
#include "ui/shell/Updater.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace quorvel::ui {
namespace {

using test::runUntil;

constexpr quint8 leftButton = 1;
constexpr quint8 rightButton = 3;

xcb_connection_t *connection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t inputFocus()
{
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr), &std::free);
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), false, quint16(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the window manager has taken the window in: it keeps the panel's state on it while it
// manages it and drops it when the window is withdrawn. Clicks that come before may meet the manager's
// own windows.
bool managed(QWidget *window)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection(),
                               xcb_get_property(connection(), false, xcb_window_t(window->winId()),
                                                atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(values, values + count, atom("_NET_WM_STATE_ABOVE")) != values + count;
}

// The whole screen as the user sees it, in the build tree.
void saveScreen(const QString &name)
{
    QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
    const QString path = QStringLiteral(QUORVEL_SCREENSHOT_DIR "/%1.png").arg(name);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

void click(test::OtherXClient &mouse, QPoint at, quint8 button)
{
    mouse.movePointer(qint16(at.x()), qint16(at.y()));
    mouse.pressButton(button);
    mouse.releaseButton(button);
}

// The application's objects over the session tests' dictation controller, with Qt's own screens.
struct Shell {
    quorvel::test::ControllerFixture session;
    MemoryDefaultsStore defaults;
    PanelState state{defaults, [] { return true; }};
    PanelController panel{session.controller, state, defaults, true};
    QLineEdit *field = nullptr;
    QPushButton *button = nullptr;

    Shell()
    {
        panel.setContentFactory([this](QWidget *parent) {
            auto *page = new QWidget(parent);
            auto *column = new QVBoxLayout(page);
            button = new QPushButton(QStringLiteral("Кнопка"), page);
            field = new QLineEdit(page);
            column->addWidget(button);
            column->addWidget(field);
            column->addStretch();
            return page;
        });
    }
};

// Another program the user works in, holding the keyboard.
struct OtherProgram {
    QWidget window;
    OtherProgram()
    {
        window.setWindowTitle(QStringLiteral("another program"));
        window.resize(300, 200);
        window.show();
    }
    bool hasKeyboard() const { return inputFocus() == xcb_window_t(window.winId()); }
    // The window manager may pass over a request made while it still maps the window: ask until it obeys.
    bool takeKeyboard()
    {
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        return runUntil([this] {
            if (hasKeyboard())
                return true;
            window.activateWindow();
            QTest::qWait(20);
            return hasKeyboard();
        });
    }
};

TEST(ShellOnX11, PanelShowsWithoutTakingTheKeyboardAndTakesItOnAClickIntoAField)
{
    OtherProgram other;
    ASSERT_TRUE(other.takeKeyboard());

    Shell shell;
    shell.panel.show();
    FloatingPanel *panel = shell.panel.panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    ASSERT_TRUE(runUntil([&] { return managed(panel); }));
    test::drainEvents();
    EXPECT_TRUE(other.hasKeyboard());
    EXPECT_EQ(QApplication::activeWindow(), &other.window);
    saveScreen(QStringLiteral("panel-placeholder-shown"));

    test::OtherXClient mouse(qgetenv("DISPLAY"));
    ASSERT_TRUE(mouse.isConnected());
    const auto clickAndSettle = [&](QWidget *target) {
        int clicks = 0;
        const QMetaObject::Connection counting =
            QObject::connect(shell.button, &QPushButton::clicked, shell.button, [&clicks] { ++clicks; });
        // The press has reached the application once the button has seen its click (or the field its focus).
        // A window the manager has just mapped may miss a click that comes at once: it is clicked again.
        bool arrived = false;
        for (int attempt = 0; attempt < 5 && !arrived; ++attempt) {
            click(mouse, target->mapToGlobal(target->rect().center()), leftButton);
            arrived = runUntil([&] { return clicks > 0 || shell.field->hasFocus(); }, std::chrono::seconds(1));
        }
        QObject::disconnect(counting);
        test::drainEvents();
        return arrived;
    };

    // A button does not need the keyboard: it stays with the other program.
    ASSERT_TRUE(clickAndSettle(shell.button));
    EXPECT_TRUE(other.hasKeyboard());

    ASSERT_TRUE(clickAndSettle(shell.field));
    ASSERT_TRUE(runUntil([&] { return inputFocus() == xcb_window_t(panel->winId()); }));
    EXPECT_TRUE(runUntil([&] { return shell.field->hasFocus(); }));

    // Once the other program has the keyboard back, a button of the panel leaves it there again.
    ASSERT_TRUE(other.takeKeyboard());
    shell.field->clearFocus();
    ASSERT_TRUE(clickAndSettle(shell.button));
    EXPECT_TRUE(other.hasKeyboard());

    // Escape (no dictation, no settings) hides it, and the next show again leaves the keyboard alone.
    panel->cancelOperation();
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(runUntil([&] { return !managed(panel); }));
    shell.panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    ASSERT_TRUE(runUntil([&] { return managed(panel); }));
    test::drainEvents();
    EXPECT_TRUE(other.hasKeyboard());

    // Asked for it, the panel takes it.
    shell.state.requestKeyboard();
    EXPECT_TRUE(runUntil([&] { return inputFocus() == xcb_window_t(panel->winId()); }));
}

TEST(ShellOnX11, FrameAnimationsReachTheirFramesUnderTheWindowManager)
{
    Shell shell;
    shell.panel.show();
    FloatingPanel *panel = shell.panel.panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const QRect start = panel->geometry();
    ASSERT_EQ(start.size(), QSize(460, 380));

    shell.state.setShowingSettings(true);
    const QRect settings(start.x() + start.width() - 640, start.y(), 640, 480);
    EXPECT_TRUE(runUntil([&] { return !shell.panel.isAnimating() && panel->geometry() == settings; }))
        << panel->geometry().x() << "," << panel->geometry().y() << " " << panel->geometry().width() << "×"
        << panel->geometry().height();

    // Leaving with the sidebar open passes below the sidebar's least width on the way.
    shell.state.toggleSidebar();
    shell.state.setShowingSettings(false);
    const QRect widened(settings.x() + settings.width() - 613, start.y(), 613, 380);
    EXPECT_TRUE(runUntil([&] { return !shell.panel.isAnimating() && panel->geometry() == widened; }))
        << panel->geometry().x() << "," << panel->geometry().y() << " " << panel->geometry().width() << "×"
        << panel->geometry().height();
}

TEST(ShellOnX11, PlaceholderPageFillsThePanelUntilItsViewsExist)
{
    quorvel::test::ControllerFixture session;
    MemoryDefaultsStore defaults;
    PanelState state{defaults, [] { return true; }};
    PanelController controller{session.controller, state, defaults, false};
    controller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.panel()));
    test::drainEvents();
    ASSERT_EQ(controller.panel()->layout()->count(), 1);
    EXPECT_EQ(controller.panel()->layout()->itemAt(0)->widget()->geometry(), controller.panel()->rect());
    saveScreen(QStringLiteral("panel-placeholder"));
}

// A tray host on the test's display: trayer, an XEmbed system tray.
class TrayHost {
public:
    TrayHost()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (program.isEmpty())
            return;
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                                QStringLiteral("--height"), QStringLiteral("28"), QStringLiteral("--SetDockType"),
                                QStringLiteral("true"), QStringLiteral("--tint"), QStringLiteral("0x30343a"),
                                QStringLiteral("--transparent"), QStringLiteral("true"), QStringLiteral("--alpha"),
                                QStringLiteral("0")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_process.waitForStarted();
    }
    ~TrayHost()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
    }
    bool isStarted() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

TEST(ShellOnX11, TrayIconUnderATrayHostTogglesAndOpensItsMenu)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "no tray host yet";
    // The menu names the keys by the server's layout, as in the application.
    const auto layout = std::make_shared<x11::X11KeyboardLayout>(x11::XcbConnection::open());
    installKeyboardLayout(layout);
    const std::shared_ptr<void> uninstall(nullptr, [](void *) { installKeyboardLayout(nullptr); });
    Shell shell;
    Updater updater{QString()};
    StatusItemController item(shell.session.controller, shell.session.settings, shell.panel, updater);
    shell.session.controller.onStateChange = [&item] { item.refreshIcon(); };
    // No tray: the panel shows once by itself, and the item waits for a tray.
    ASSERT_NE(shell.panel.panel(), nullptr);
    EXPECT_TRUE(shell.panel.panel()->isVisible());
    EXPECT_TRUE(item.isLookingForTray());
    shell.panel.panel()->hide();

    TrayHost host;
    ASSERT_TRUE(host.isStarted()) << "trayer is missing: scripts/install-deps installs it";
    ASSERT_TRUE(runUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    ASSERT_TRUE(runUntil([&] { return !item.isLookingForTray(); }));
    // The icon's place is known once the host has embedded it, at the top right where trayer sits.
    ASSERT_TRUE(runUntil([&] {
        const QRect icon = item.trayIcon()->geometry();
        return !icon.isEmpty() && icon.x() > QGuiApplication::primaryScreen()->geometry().width() / 2;
    }));
    EXPECT_FALSE(shell.panel.panel()->isVisible()) << "the panel showed only once";
    EXPECT_EQ(item.trayIcon()->contextMenu(), nullptr);
    test::drainEvents();

    test::OtherXClient mouse(qgetenv("DISPLAY"));
    ASSERT_TRUE(mouse.isConnected());
    QRect icon = item.trayIcon()->geometry();

    const auto openMenu = [&] {
        // The host may still move the icon while it sizes itself around it: a click that went to the old
        // place is made again where the icon is now.
        for (int attempt = 0; attempt < 5; ++attempt) {
            icon = item.trayIcon()->geometry();
            click(mouse, icon.center(), rightButton);
            if (runUntil([&] { return item.menu()->isVisible(); }, std::chrono::seconds(1)))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(openMenu());
    test::drainEvents();
    const QRect menu = item.menu()->geometry();
    EXPECT_TRUE(menu.top() >= icon.bottom() || menu.bottom() <= icon.top()) << "the menu opens next to the icon";
    EXPECT_LE(std::abs(menu.left() - icon.left()), icon.width() + menu.width());
    EXPECT_FALSE(shell.session.controller.isBusy()) << "a right click never toggles";
    saveScreen(QStringLiteral("tray-menu-idle"));
    item.menu()->hide();
    test::drainEvents();

    click(mouse, icon.center(), leftButton);
    ASSERT_TRUE(runUntil([&] { return shell.session.controller.isBusy(); }));
    EXPECT_TRUE(item.showsBusyIcon());
    EXPECT_FALSE(item.menu()->isVisible());
    test::drainEvents();
    ASSERT_TRUE(openMenu());
    test::drainEvents();
    EXPECT_TRUE(item.toggleItem()->text().startsWith(QStringLiteral("Остановить диктовку")));
    saveScreen(QStringLiteral("tray-menu-busy"));
    item.menu()->hide();
    shell.session.controller.cancel();
    test::drainEvents();
}

} // namespace
} // namespace quorvel::ui
