#include "base/DefaultsStore.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "core/settings/AppSettings.h"
#include "platform/x11/OtherXClient.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "platform/x11/XcbConnection.h"
#include "support/EventLoop.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/DelayedCalls.h"
#include "ui/settings/HotKeyRecorder.h"
#include "ui/settings/HotKeyRules.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace quorvel::ui {
namespace {

// X key codes and modifier bits of the keys the user presses.
constexpr quint8 xControl = 37;
constexpr quint8 xAlt = 64;
constexpr quint8 xJ = 44;
constexpr quint8 xK = 45;
constexpr quint8 xR = 27;
constexpr quint16 controlBit = XCB_MOD_MASK_CONTROL;
constexpr quint16 altBit = XCB_MOD_MASK_1;
constexpr quint16 numLockBit = XCB_MOD_MASK_2;
constexpr quint8 leftButton = 1;

constexpr quint32 keyCodeJ = 38;
constexpr quint32 keyCodeK = 40;

// The record key's field in the floating panel over the X server's hot keys, with the application's answer
// to a changed record key: the key is registered again and a refusal is noted, as the conflict message
// would show it.
struct Desk {
    QWidget other;
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults, false};
    PanelState state{defaults, [] { return true; }};
    std::shared_ptr<x11::XcbConnection> connection = x11::XcbConnection::open();
    std::shared_ptr<x11::X11HotKeyBackend> backend = std::make_shared<x11::X11HotKeyBackend>(connection);
    HotKeyCenter center{backend};
    FloatingPanel panel;
    HotKeyRecorder *field = nullptr;
    std::optional<quint32> recordKey;
    QStringList refused;

    Desk()
    {
        other.setWindowTitle(QStringLiteral("another program"));
        other.resize(200, 120);
        AppSettings *model = &settings;
        field = new HotKeyRecorder(
            {[model] { return model->recordHotKey(); }, [model](const HotKey &key) { model->setRecordHotKey(key); }},
            QStringLiteral("record"), state, [model](const HotKey &key) { return recordKeyRejection(key, *model); },
            center, DelayedCalls::system(), HotKeyRecorder::Timing{});
        auto *column = new QVBoxLayout(&panel);
        column->addWidget(field, 0, Qt::AlignCenter);
        // The private server's screen is 320 x 240.
        panel.resize(220, 120);
        state.requestKeyboard = [this] { panel.takeKeyboard(); };
        registerRecordKey();
        QObject::connect(&settings, &AppSettings::recordHotKeyChanged, &panel, [this] { registerRecordKey(); });
    }

    void registerRecordKey()
    {
        center.unregisterHotKey(recordKey);
        recordKey = center.registerHotKey(settings.recordHotKey(), {}, [] {});
        if (!recordKey)
            refused.append(settings.recordHotKey().displayString());
    }
};

xcb_window_t inputFocus()
{
    xcb_connection_t *connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_connection_t *qtConnection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(qtConnection(), xcb_intern_atom(qtConnection(), false, quint16(strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether the window manager has taken the panel in (it writes the state it keeps for the window).
bool managed(QWidget *panel)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(qtConnection(),
                               xcb_get_property(qtConnection(), false, xcb_window_t(panel->winId()),
                                                atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(values, values + count, atom("_NET_WM_STATE_ABOVE")) != values + count;
}

// Shows the window and waits until it is on the screen. A window manager that started a moment ago
// now and then loses the first map request; the window is then mapped again.
bool showExposed(QWidget &window)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        window.show();
        if (QTest::qWaitForWindowExposed(&window, 2000))
            return true;
        window.hide();
        test::drainEvents();
    }
    return false;
}

class RecorderOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(user.isConnected());
        ASSERT_TRUE(showExposed(desk.other));
        // A window manager that has just started may drop an activation request that came before it
        // managed the window; asking again is what a user's click would do.
        ASSERT_TRUE(test::runUntil([&] {
            desk.other.activateWindow();
            return QTest::qWaitForWindowActive(&desk.other, 200);
        }));
        ASSERT_TRUE(showExposed(desk.panel));
        // The window manager places the panel after mapping it; clicks go by the final place.
        ASSERT_TRUE(test::runUntil([&] { return managed(&desk.panel); }));
        test::drainEvents(20);
        ASSERT_TRUE(desk.recordKey) << "the default record key is free on a fresh server";
    }

    // The user clicks the record field: the pointer moves there and the button goes down and up.
    void clickRecordField()
    {
        HotKeyRecorder *field = desk.field;
        // In the server's pixels: Qt may scale its logical ones for the screen's resolution.
        const QPoint inPanel = field->mapTo(&desk.panel, field->rect().center()) * desk.panel.devicePixelRatioF();
        // Where the server has the panel: the window manager's placement may not have reached Qt yet.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(qtConnection())).data->root;
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> onScreen(
            xcb_translate_coordinates_reply(qtConnection(),
                                            xcb_translate_coordinates(qtConnection(), xcb_window_t(desk.panel.winId()),
                                                                      root, qint16(inPanel.x()), qint16(inPanel.y())),
                                            nullptr),
            &std::free);
        ASSERT_TRUE(onScreen);
        user.movePointer(onScreen->dst_x, onScreen->dst_y);
        test::drainEvents();
        user.pressButton(leftButton);
        user.releaseButton(leftButton);
    }

    void recordCombination(quint8 key)
    {
        clickRecordField();
        ASSERT_TRUE(test::runUntil([&] { return desk.field->isRecording(); }));
        ASSERT_TRUE(test::runUntil([&] { return inputFocus() == xcb_window_t(desk.panel.winId()); }))
            << "the click gave the panel the keyboard";
        EXPECT_TRUE(desk.center.isPaused());
        user.tap({xControl, xAlt, key});
    }

    Desk desk;
    test::OtherXClient user{qgetenv("DISPLAY")};
};

TEST_F(RecorderOnX11, AClickTakesTheKeyboardAndThePressedCombinationIsStoredAndGrabbed)
{
    ASSERT_TRUE(user.grab(xK, controlBit | altBit)) << "nobody holds Ctrl+Alt+K yet";
    user.ungrab(xK, controlBit | altBit);
    recordCombination(xK);
    ASSERT_TRUE(test::runUntil([&] { return !desk.field->isRecording(); }));
    EXPECT_EQ(desk.settings.recordHotKey(), (HotKey{keyCodeK, HotKey::controlMask | HotKey::optionMask}));
    EXPECT_FALSE(desk.center.isPaused());
    EXPECT_TRUE(desk.recordKey);
    EXPECT_TRUE(desk.refused.isEmpty());
    EXPECT_FALSE(user.grab(xK, controlBit | altBit)) << "the new key is held by the application";
}

TEST_F(RecorderOnX11, ACombinationAnotherProgramHoldsIsReportedAsTaken)
{
    // Held with Num Lock on: the press without it still reaches the panel, but the application needs every
    // lock state of the combination and cannot have it. (A combination held in every state never reaches
    // the panel at all: the other program gets the press.)
    ASSERT_TRUE(user.grab(xJ, controlBit | altBit | numLockBit));
    recordCombination(xJ);
    ASSERT_TRUE(test::runUntil([&] { return !desk.field->isRecording(); }));
    EXPECT_EQ(desk.settings.recordHotKey(), (HotKey{keyCodeJ, HotKey::controlMask | HotKey::optionMask}));
    EXPECT_FALSE(desk.recordKey);
    EXPECT_EQ(desk.refused, QStringList{desk.settings.recordHotKey().displayString()});
    user.ungrab(xJ, controlBit | altBit | numLockBit);
}

TEST_F(RecorderOnX11, AClickOutsideThePanelEndsTheRecordingAndGivesTheKeysBack)
{
    clickRecordField();
    ASSERT_TRUE(test::runUntil([&] { return desk.field->isRecording(); }));
    ASSERT_TRUE(test::runUntil([&] { return QApplication::activeWindow() == &desk.panel; }));
    desk.other.activateWindow();
    ASSERT_TRUE(test::runUntil([&] { return !desk.field->isRecording(); }));
    EXPECT_FALSE(desk.center.isPaused());
    EXPECT_FALSE(user.grab(xR, altBit)) << "Alt+R is the application's again";
}

TEST_F(RecorderOnX11, AMenuOpeningOverThePanelDoesNotEndTheRecording)
{
    clickRecordField();
    ASSERT_TRUE(test::runUntil([&] { return desk.field->isRecording(); }));
    ASSERT_TRUE(test::runUntil([&] { return QApplication::activeWindow() == &desk.panel; }));
    QMenu menu;
    menu.addAction(QStringLiteral("Колесо (средняя)"));
    menu.popup(desk.panel.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    test::drainEvents(20);
    EXPECT_TRUE(desk.field->isRecording());
    menu.close();
    test::drainEvents(20);
    EXPECT_TRUE(desk.field->isRecording());
    EXPECT_TRUE(desk.center.isPaused());
}

} // namespace
} // namespace quorvel::ui
