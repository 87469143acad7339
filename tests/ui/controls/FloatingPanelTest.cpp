/*
 * Exercises FloatingPanel as a real top-level window. It covers the window flags, when the native
 * window refuses keyboard focus, dragging by the background, Escape routed to onEscape, and the
 * accent selection and caret given to single-line fields. Several tests show the panel and wait
 * for it to be exposed or active before sending input. PanelWithFields holds one QLineEdit and one
 * QPlainTextEdit in a column so the two kinds of field can be compared.
 */
#include "ui/controls/FloatingPanel.h"
#include "ui/controls/AccentCaret.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::ui {
namespace {

// panel is declared before the fields, so it exists when they are created as its children, and it
// deletes them when it goes.
struct PanelWithFields {
    FloatingPanel panel;
    QLineEdit *line = new QLineEdit(&panel);
    QPlainTextEdit *text = new QPlainTextEdit(&panel);
    int escapes = 0;

    PanelWithFields()
    {
        auto *column = new QVBoxLayout(&panel);
        column->addWidget(line);
        column->addWidget(text);
        panel.resize(380, 260);
    }
};

TEST(FloatingPanel, IsAFramelessToolWindowThatShowsWithoutActivating)
{
    FloatingPanel panel;
    const Qt::WindowFlags flags = panel.windowFlags();
    // Masking with WindowType_Mask compares only the window type, so the hint bits checked below
    // cannot affect it.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    // Offscreen there is no compositor: the panel is opaque.
    EXPECT_FALSE(panel.isTranslucent());
    EXPECT_FALSE(panel.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(FloatingPanel, RefusesTheKeyboardUntilAskedAndAgainOnceItHides)
{
    // Reads the flag from the QWindow that windowHandle() returns, not from the widget's own
    // flags.
    const auto refuses = [](FloatingPanel &panel) {
        return bool(panel.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    };
    FloatingPanel plain;
    // Shown first so that windowHandle() has a native window to return.
    plain.show();
    EXPECT_FALSE(refuses(plain)) << "only a panel that asks for it refuses";

    FloatingPanel panel;
    panel.refuseKeyboardUntilAsked();
    // refuseKeyboardUntilAsked must have created the native window, since this panel has not been
    // shown yet.
    ASSERT_NE(panel.windowHandle(), nullptr);
    EXPECT_TRUE(refuses(panel));
    panel.show();
    EXPECT_TRUE(refuses(panel)) << "showing does not give it the keyboard";
    panel.takeKeyboard();
    EXPECT_FALSE(refuses(panel));
    panel.hide();
    EXPECT_TRUE(refuses(panel));
    panel.takeKeyboard();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(refuses(panel)) << "a hidden panel asked for the keyboard shows and takes it";
}

TEST(FloatingPanel, MovesWhenItsBackgroundIsDragged)
{
    FloatingPanel panel;
    panel.setGeometry(100, 100, 380, 260);
    panel.show();
    // Input is sent only once the window is exposed on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QPoint before = panel.pos();
    // The press at (190, 130) and the move to (240, 160) differ by (50, 30), which is how far the
    // panel must move.
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(190, 130));
    QTest::mouseMove(&panel, QPoint(240, 160));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(190, 130));
    EXPECT_EQ(panel.pos(), before + QPoint(50, 30));
}

TEST(FloatingPanel, EscapeWithoutAHandlerDoesNothing)
{
    FloatingPanel panel;
    QTest::keyClick(&panel, Qt::Key_Escape);
    // Passes if Escape with no onEscape set returns without failing.
    SUCCEED();
}

TEST(FloatingPanel, EscapeFromAnyFieldReachesOnEscapeOnce)
{
    PanelWithFields f;
    f.panel.onEscape = [&] { ++f.escapes; };
    f.panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.panel));
    // Escape sent to the line edit rather than the panel still reaches onEscape, and it is counted
    // only once.
    QTest::keyClick(f.line, Qt::Key_Escape);
    EXPECT_EQ(f.escapes, 1);
    QTest::keyClick(&f.panel, Qt::Key_Escape);
    EXPECT_EQ(f.escapes, 2);
    // A modified Escape is not the panel's.
    QTest::keyClick(f.line, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(f.escapes, 2);
}

TEST(FloatingPanel, SingleLineFieldsSelectAndBlinkInTheAccentOthersKeepTheirColours)
{
    PanelWithFields f;
    // A colour chosen by the test, so the text view's own highlight can be told apart from the
    // accent.
    const QColor textViewHighlight = QColor(10, 20, 30);
    QPalette own = f.text->palette();
    own.setColor(QPalette::Highlight, textViewHighlight);
    f.text->setPalette(own);
    f.panel.show();
    f.panel.takeKeyboard();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.panel));

    f.line->setFocus(Qt::TabFocusReason);
    // Compared as rgba64 so the accent at 0.32 alpha must match alpha included.
    EXPECT_EQ(f.line->palette().color(QPalette::Active, QPalette::Highlight).rgba64(),
              toQColor(Theme::nsAccent, 0.32).rgba64());
    EXPECT_EQ(f.line->palette().color(QPalette::Active, QPalette::HighlightedText).rgba64(),
              toQColor(Theme::nsText).rgba64());
    EXPECT_TRUE(AccentCaret::isAttached(f.line));

    // Moving focus to the plain text view must leave its palette and caret unchanged.
    f.text->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.text->palette().color(QPalette::Active, QPalette::Highlight), textViewHighlight);
    EXPECT_FALSE(AccentCaret::isAttached(f.text));
}

TEST(FloatingPanel, DrawsTheLineEditCaretInTheAccent)
{
    PanelWithFields f;
    f.line->setText(QStringLiteral("Привет"));
    f.panel.show();
    f.panel.takeKeyboard();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.panel));
    f.line->setFocus(Qt::TabFocusReason);
    f.line->setCursorPosition(0);
    // Lets the focus change and repaint finish before the line edit's pixels are grabbed.
    QCoreApplication::processEvents();

    const QImage image = f.line->grab().toImage();
    const QRect caret = f.line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QColor accent = toQColor(Theme::nsAccent);
    bool found = false;
    // Scans the caret rectangle's middle row, starting no further left than x = 0. Any pixel
    // within 8 of the accent on every channel counts, so slight blending at the edges does not
    // fail the test.
    for (int x = std::max(0, caret.left()); x <= caret.right() && !found; ++x) {
        const QColor pixel = image.pixelColor(x, caret.center().y());
        found = qAbs(pixel.red() - accent.red()) < 8 && qAbs(pixel.green() - accent.green()) < 8 &&
                qAbs(pixel.blue() - accent.blue()) < 8;
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace quorvel::ui
