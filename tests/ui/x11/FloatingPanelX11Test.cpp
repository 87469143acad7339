#include "platform/x11/OtherXClient.h"
#include "support/EventLoop.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/settings/InstructionField.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace quorvel::ui {
namespace {

constexpr quint8 escapeKeycode = 9;

xcb_connection_t *connection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), false, quint16(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QList<quint32> property(QWidget *window, const char *name, xcb_atom_t type)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection(), xcb_get_property(connection(), false, xcb_window_t(window->winId()), atom(name), type, 0, 64),
            nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    return QList<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

xcb_window_t inputFocus()
{
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr), &std::free);
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether the window manager has taken the panel in (it writes the state it keeps for the window).
bool managed(QWidget *panel)
{
    return property(panel, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(atom("_NET_WM_STATE_ABOVE"));
}

struct Desk {
    QWidget other;
    FloatingPanel panel;
    QLineEdit *line = new QLineEdit(&panel);
    InstructionField *field = new InstructionField(false, DelayedCalls::system(), &panel);
    int escapes = 0;

    Desk()
    {
        other.setWindowTitle(QStringLiteral("another program"));
        other.resize(200, 120);
        auto *column = new QVBoxLayout(&panel);
        column->addWidget(line);
        column->addWidget(field);
        panel.onEscape = [this] { ++escapes; };
        panel.resize(300, 200);
    }

    void focusOther()
    {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    }
};

TEST(FloatingPanelOnX11, ShowsWithoutTakingTheKeyboardAndTakesItWhenAsked)
{
    Desk desk;
    desk.focusOther();
    // Qt may report the window active before the window manager has moved the server's focus to it.
    ASSERT_TRUE(test::runUntil([&] { return inputFocus() == xcb_window_t(desk.other.winId()); }));

    desk.panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk.panel));
    ASSERT_TRUE(test::runUntil([&] { return managed(&desk.panel); }));
    test::drainEvents();
    EXPECT_EQ(inputFocus(), xcb_window_t(desk.other.winId()));
    EXPECT_EQ(QApplication::activeWindow(), &desk.other);

    desk.panel.takeKeyboard();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&desk.panel));
    EXPECT_EQ(QApplication::activeWindow(), &desk.panel);
}

TEST(FloatingPanelOnX11, StaysAboveOnEveryDesktopOutOfTaskbarAndPager)
{
    Desk desk;
    desk.panel.show();
    ASSERT_TRUE(test::runUntil([&] { return managed(&desk.panel); }));
    const QList<quint32> state = property(&desk.panel, "_NET_WM_STATE", XCB_ATOM_ATOM);
    EXPECT_TRUE(state.contains(atom("_NET_WM_STATE_ABOVE")));
    EXPECT_TRUE(state.contains(atom("_NET_WM_STATE_SKIP_TASKBAR")));
    EXPECT_TRUE(state.contains(atom("_NET_WM_STATE_SKIP_PAGER")));
    // openbox keeps a window on every desktop through the desktop number; managers that know the
    // sticky state read it from the initial state.
    EXPECT_EQ(property(&desk.panel, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), QList<quint32>{0xFFFFFFFF});

    // Shown again after a hide, it keeps all of it.
    desk.panel.hide();
    ASSERT_TRUE(test::runUntil([&] { return !desk.panel.isVisible(); }));
    // The window manager has let the window go: it clears the state of a withdrawn window, and would
    // otherwise clear it after the next show had set it.
    ASSERT_TRUE(test::runUntil([&] { return property(&desk.panel, "_NET_WM_STATE", XCB_ATOM_ATOM).isEmpty(); }));
    test::drainEvents();
    desk.panel.show();
    ASSERT_TRUE(test::runUntil([&] {
        return managed(&desk.panel) &&
               property(&desk.panel, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(atom("_NET_WM_STATE_SKIP_TASKBAR"));
    }));
}

TEST(FloatingPanelOnX11, IsTranslucentOnlyWithACompositor)
{
    FloatingPanel opaque;
    EXPECT_FALSE(opaque.isTranslucent());

    // A compositing manager announces itself by owning this selection.
    const xcb_window_t owner = xcb_generate_id(connection());
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection())).data;
    xcb_create_window(connection(), XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(connection(), owner, atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
    FloatingPanel translucent;
    EXPECT_TRUE(translucent.isTranslucent());
    EXPECT_TRUE(translucent.testAttribute(Qt::WA_TranslucentBackground));
    xcb_destroy_window(connection(), owner);
    xcb_flush(connection());
}

TEST(FloatingPanelOnX11, EscapeTypedInAFieldReachesOnEscape)
{
    Desk desk;
    desk.panel.show();
    desk.panel.takeKeyboard();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.panel));
    // Synthetic keys go where the server's focus is, which may follow Qt's idea of it a little later.
    ASSERT_TRUE(test::runUntil([&] { return inputFocus() == xcb_window_t(desk.panel.winId()); }));
    test::OtherXClient keyboard(qgetenv("DISPLAY"));
    ASSERT_TRUE(keyboard.isConnected());

    desk.line->setFocus();
    keyboard.tap({escapeKeycode});
    ASSERT_TRUE(test::runUntil([&] { return desk.escapes == 1; }));

    desk.field->editor()->setFocus();
    desk.field->setText(QStringLiteral("Пиши коротко"));
    keyboard.tap({escapeKeycode});
    ASSERT_TRUE(test::runUntil([&] { return desk.escapes == 2; }));
    EXPECT_EQ(desk.field->text(), QStringLiteral("Пиши коротко"));
}

} // namespace
} // namespace quorvel::ui
