/*
 * Drives the real badge window on an X11 display. One test checks that showing and updating the
 * badge leaves Qt focus, X input focus and the active window where they were. Another checks that
 * the pixel mask is mirror-symmetric and that its rim pixels are painted in the rim colour. A
 * parameterised test grabs each badge kind from the screen and renders it translucent, checks that
 * its symbol colour appears in both, and saves them side by side on one sheet. LiveBadge exposes
 * the window that CursorBadge builds through its factory.
 */
#include "TestDesktop.h"

#include "engine/badge/BadgePlacement.h"
#include "engine/badge/CursorBadge.h"
#include "platform/x11/X11ActiveWindow.h"
#include "support/EventLoop.h"
#include "ui/badge/BadgeArt.h"
#include "ui/badge/BadgeWindow.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace quorvel {
namespace {

using Kind = BadgeState::Kind;

// A badge whose window is the real one, made on the first show.
struct LiveBadge {
    explicit LiveBadge(bool translucent)
        : badge([this, translucent](BadgeState &state) {
              auto made = std::make_unique<BadgeWindow>(state, translucent);
              window = made.get();
              return made;
          })
    {
    }
    // Null checks come first because nothing exists before the first show and the native handle
    // may lag behind the widget.
    bool exposed() const { return window && window->windowHandle() && window->windowHandle()->isExposed(); }

    // Declared before `badge`, so its null start is set before the badge exists and cannot
    // overwrite a pointer the factory stored.
    BadgeWindow *window = nullptr;
    CursorBadge badge;
};

TEST(BadgeWindowTest, NeverTakesTheFocus)
{
    QWidget host;
    auto *field = new QLineEdit(&host);
    host.resize(200, 80);
    host.show();
    ASSERT_TRUE(test::runUntil([&] { return host.windowHandle() && host.windowHandle()->isExposed(); }));
    host.activateWindow();
    field->setFocus();
    ASSERT_TRUE(test::runUntil([&] { return host.isActiveWindow() && field->hasFocus(); }));
    auto connection = x11::XcbConnection::open();
    x11::X11ActiveWindow active(connection);
    // Waits until the X side reports a window of this process as active, so the later check
    // compares against a settled state.
    ASSERT_TRUE(test::runUntil([&] { return active.processIdentifier() == QCoreApplication::applicationPid(); }));
    const auto focusOf = [&] {
        // xcb replies are malloc'd, hence free as deleter; a failed request gives a null reply,
        // read as XCB_NONE.
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
            xcb_get_input_focus_reply(connection->connection(), xcb_get_input_focus(connection->connection()), nullptr),
            &std::free);
        return focus ? focus->focus : XCB_NONE;
    };
    // Taken before any badge exists, so any focus move caused by showing or updating it would show
    // up as a difference.
    const xcb_window_t focusBefore = focusOf();

    LiveBadge live(false);
    live.badge.setLabel(QStringLiteral("Письмо"));
    live.badge.show(Kind::recording);
    ASSERT_TRUE(test::runUntil([&] { return live.exposed(); }));
    // A change of kind while shown is included, since a redraw must not take focus either.
    live.badge.show(Kind::processing);
    test::drainEvents();

    EXPECT_TRUE(host.isActiveWindow());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(focusOf(), focusBefore);
    EXPECT_EQ(active.processIdentifier(), QCoreApplication::applicationPid());
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection->connection(),
                                        xcb_get_window_attributes(connection->connection(), live.window->winId()),
                                        nullptr),
        &std::free);
    ASSERT_TRUE(attributes);
    // With override_redirect set the window manager does not manage the window, so it is never
    // given focus or activated.
    EXPECT_TRUE(attributes->override_redirect);
}

// Paints the root window mid-grey, so the badge's shape shows on screen.
void greyDesktop()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const quint32 grey = 0x808080;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXEL, &grey);
    xcb_clear_area(connection, 0, screen->root, 0, 0, 0, 0);
    // Waiting for a reply forces the server to handle the earlier requests before the connection
    // closes.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

// Whether the picture has a pixel close to that colour.
bool hasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel must be within 11 and the pixel nearly opaque; against (128,128,128),
            // the pixel (120,130,140) fails because blue differs by exactly 12.
            if (std::abs(pixel.red() - colour.red()) < 12 && std::abs(pixel.green() - colour.green()) < 12 &&
                std::abs(pixel.blue() - colour.blue()) < 12 && pixel.alpha() > 200)
                return true;
        }
    return false;
}

// `symbol` is the theme colour that must show up in the picture of that kind.
struct KindCase {
    const char *name;
    Kind kind;
    ThemeColor symbol;
};

// gtest uses this to print the case by name instead of as raw bytes in failure messages.
void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.name;
}

class BadgePictureTest : public ::testing::TestWithParam<KindCase> {};

TEST(BadgeWindowTest, WithoutACompositorItsCutShapeIsEvenAndEdgedPixelByPixel)
{
    // The window is cut to whole pixels; the cut must be as even as a circle of pixels can be (the same
    // mirrored both ways) and the edge must lie on the cut, every edge pixel in the edge colour, not a
    // soft edge clipped into steps.
    BadgeState state;
    state.setKind(Kind::recording);
    state.setLabel(QStringLiteral("Письмо"));
    BadgeWindow window(state, false);
    // A frozen animation makes the grab repeatable from run to run.
    window.freezeAnimationAt(450);
    window.show();
    ASSERT_TRUE(test::runUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    const QRegion cut = window.mask();
    ASSERT_FALSE(cut.isEmpty());
    const int disc = int(badge_art::discSize);
    for (int y = 0; y < disc; ++y) {
        for (int x = 0; x < disc; ++x) {
            const bool inside = cut.contains(QPoint(x, y));
            EXPECT_EQ(inside, cut.contains(QPoint(disc - 1 - x, y))) << x << "," << y;
            EXPECT_EQ(inside, cut.contains(QPoint(x, disc - 1 - y))) << x << "," << y;
        }
    }
    // A disc: its corners are outside, its middle inside.
    EXPECT_FALSE(cut.contains(QPoint(0, 0)));
    EXPECT_FALSE(cut.contains(QPoint(disc - 1, disc - 1)));
    EXPECT_TRUE(cut.contains(QPoint(disc / 2, disc / 2)));
    // Converted to RGB32 so its pixels compare directly with the RGB32 edge sample.
    const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage edgeSample(1, 1, QImage::Format_RGB32);
    // The rim colour is painted over the background in a 1x1 image, so any transparency in it is
    // blended just as the window would show it.
    edgeSample.fill(badge_art::color(Theme::background));
    {
        QPainter painter(&edgeSample);
        painter.fillRect(0, 0, 1, 1, badge_art::color(Theme::rail));
    }
    const QRgb edge = edgeSample.pixel(0, 0);
    int edgePixels = 0;
    for (int y = 0; y < disc; ++y) {
        for (int x = 0; x < disc; ++x) {
            const QPoint p(x, y);
            // An edge pixel is inside the cut with at least one of its four neighbours outside.
            const bool onEdge =
                cut.contains(p) && (!cut.contains(p + QPoint(1, 0)) || !cut.contains(p - QPoint(1, 0)) ||
                                    !cut.contains(p + QPoint(0, 1)) || !cut.contains(p - QPoint(0, 1)));
            if (!onEdge)
                continue;
            ++edgePixels;
            const QRgb pixel = drawn.pixel(p);
            // Only red and blue are compared, each within 2.
            EXPECT_NEAR(qRed(pixel), qRed(edge), 2) << x << "," << y;
            EXPECT_NEAR(qBlue(pixel), qBlue(edge), 2) << x << "," << y;
        }
    }
    // More than 60 edge pixels proves the loop examined a real ring, not a few stray points.
    EXPECT_GT(edgePixels, 60);
}

// Takes a picture of the badge on the screen (shaped, as without a compositor) and of its translucent
// rendering over a light and a dark background, and keeps them for a person to look at.
TEST_P(BadgePictureTest, DrawsTheKind)
{
    const KindCase &c = GetParam();
    greyDesktop();
    LiveBadge live(false);
    live.badge.setLabel(QStringLiteral("Письмо"));
    live.badge.show(c.kind);
    // `window` only exists after the first show, so the animation can be frozen only after it.
    live.window->freezeAnimationAt(450);
    live.badge.hide();
    live.badge.show(c.kind);
    live.window->freezeAnimationAt(450);
    ASSERT_TRUE(test::runUntil([&] { return live.exposed(); }));
    test::drainEvents();
    const QPoint at = live.window->pos();
    // Grabbing from the screen, not from the widget, captures the shaped window as it is actually
    // shown.
    const QImage onScreen = QGuiApplication::primaryScreen()
                                ->grabWindow(0, at.x(), at.y(), badgeSize.width(), badgeSize.height())
                                .toImage();
    EXPECT_TRUE(hasColour(onScreen, badge_art::color(c.symbol)));

    BadgeState state;
    state.setKind(c.kind);
    state.setLabel(QStringLiteral("Письмо"));
    BadgeWindow translucent(state, true);
    translucent.freezeAnimationAt(450);
    const QImage drawn = translucent.grab().toImage();
    EXPECT_TRUE(hasColour(drawn, badge_art::color(c.symbol)));

    // One sheet: on screen, then over light and dark grounds, three times the size.
    QImage sheet(badgeSize.width() + 20, 3 * (badgeSize.height() + 10) + 10, QImage::Format_ARGB32);
    sheet.fill(QColor(128, 128, 128));
    QPainter painter(&sheet);
    painter.drawImage(10, 10, onScreen);
    // The light band starts at 46 and the drawing at 51, so the badge sits 5 px inside the band;
    // the dark band repeats this at 82 and 87.
    painter.fillRect(QRect(0, 46, sheet.width(), 36), QColor(235, 235, 230));
    painter.drawImage(10, 51, drawn);
    painter.fillRect(QRect(0, 82, sheet.width(), 36), QColor(30, 60, 110));
    painter.drawImage(10, 87, drawn);
    painter.end();
    // QImage::save does not create folders, so the path is made first.
    QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
    sheet.scaled(sheet.size() * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(QStringLiteral(QUORVEL_SCREENSHOT_DIR "/badge-%1.png").arg(QLatin1String(c.name)));
}

// The name generator turns each case's name into the test name and the file name suffix.
INSTANTIATE_TEST_SUITE_P(Kinds, BadgePictureTest,
                         ::testing::Values(KindCase{"recording", Kind::recording, Theme::accent},
                                           KindCase{"processing", Kind::processing, Theme::accent},
                                           KindCase{"done", Kind::done, Theme::accent},
                                           KindCase{"copied", Kind::copied, Theme::accent},
                                           KindCase{"error", Kind::error, Theme::error}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel
