/*
 * Checks the geometry and painting of the settings building blocks: section padding and its
 * separator line, the spacing and inset of a topic page, the bottom fade over scrolled content,
 * wrapping notes, rows and mode keys. Each test builds the widgets directly, sizes them to a known
 * width, and reads positions or rendered pixels. Pixel tests render into images, or grab the shown
 * page, and sample fixed rows near the bottom edge. Only the fade test and the spacing test need a
 * real exposed window, because they read scrolled or mapped positions.
 */
#include "ui/kit/ThemeColors.h"
#include "ui/settings/ModeKey.h"
#include "ui/settings/SettingsNote.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/TopicScroll.h"
#include "ui/controls/BottomFade.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// A bare widget with only a fixed height, so every measured position comes from the section's own
// padding and spacing.
QWidget *block(int height)
{
    auto *content = new QWidget;
    content->setFixedHeight(height);
    return content;
}

// The section's bottom row as drawn: the separator line, or nothing.
QColor bottomRowColour(SettingsSection &section)
{
    // Sizing to the hint's height makes the image's last row the section's own bottom edge. The
    // sample is taken at x = 150, the middle of the 300 px width.
    section.resize(300, section.sizeHint().height());
    QImage image(section.size(), QImage::Format_ARGB32_Premultiplied);
    // A transparent start lets an undrawn bottom row read as alpha 0, which is what the last-block
    // check expects.
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, without DrawWindowBackground, so the image holds what the
    // section and its children paint and no window fill.
    section.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(150, image.height() - 1);
}

TEST(SettingsSection, PadsItsContentAndSpacesTheTitle)
{
    SettingsSection untitled(std::nullopt, false);
    QWidget *content = block(40);
    untitled.addContent(content);
    untitled.resize(300, untitled.sizeHint().height());
    untitled.show();
    // The padding is 14 above and below the content, so a 40 px block gives a section 14 + 40 + 14
    // = 68 high.
    EXPECT_EQ(content->y(), 14);
    EXPECT_EQ(untitled.height(), 14 + 40 + 14);

    SettingsSection titled(QStringLiteral("Горячие клавиши"), false);
    QWidget *below = block(40);
    titled.addContent(below);
    titled.resize(300, titled.sizeHint().height());
    titled.show();
    ASSERT_NE(titled.titleLabel(), nullptr);
    EXPECT_EQ(titled.titleLabel()->y(), 14);
    // geometry().bottom() is the title's last pixel row, so + 1 is the row after it, and the
    // content starts 10 below that.
    EXPECT_EQ(below->y(), titled.titleLabel()->geometry().bottom() + 1 + 10);
}

TEST(SettingsSection, DrawsTheLineUnderEveryBlockButTheLast)
{
    SettingsSection middle(std::nullopt, false);
    middle.addContent(block(20));
    SettingsSection last(std::nullopt, true);
    last.addContent(block(20));
    const QColor line = bottomRowColour(middle);
    // The separator is a faint line of about 8 % alpha, allowing ± 0.01 for rounding.
    EXPECT_NEAR(line.alphaF(), 0.08, 0.01);
    EXPECT_EQ(bottomRowColour(last).alpha(), 0);
}

TEST(TopicScroll, SpacesConsecutiveBlocksByTwiceTheirPadding)
{
    TopicScroll page;
    auto *first = new SettingsSection(std::nullopt, false);
    QWidget *firstContent = block(30);
    first->addContent(firstContent);
    auto *second = new SettingsSection(std::nullopt, true);
    QWidget *secondContent = block(30);
    second->addContent(secondContent);
    page.addBlock(first);
    page.addBlock(second);
    page.resize(420, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The gap runs from the bottom of the first content to the top of the second. Each section
    // pads 14 on its own side, so the gap is 14 + 14 = 28.
    const int gap = secondContent->mapTo(page.content(), QPoint()).y() -
                    (firstContent->mapTo(page.content(), QPoint()).y() + firstContent->height());
    EXPECT_EQ(gap, 28);
    // Blocks are inset 20 from each side of the page, so on a 420 wide page they are 420 − 40 =
    // 380 wide.
    EXPECT_EQ(first->x(), 20);
    EXPECT_EQ(first->width(), 420 - 40);
    EXPECT_EQ(first->y(), 2);
}

QWidget *filledBlock(int height, const QColor &colour)
{
    auto *content = block(height);
    // The minimum width makes the fill reach well past the sampled column x = 100. Auto-fill
    // paints the Window colour over the whole widget.
    content->setMinimumWidth(240);
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, colour);
    content->setPalette(palette);
    return content;
}

TEST(TopicScroll, ScrollsWithoutBarsUnderAPaintedFadeThatStaysPut)
{
    TopicScroll page;
    const QColor content(200, 40, 40);
    // Six blocks of 100 plus gaps of 28 are far taller than the 300 px page, so it must scroll.
    // Only i == 5 is marked last.
    for (int i = 0; i < 6; ++i) {
        auto *section = new SettingsSection(std::nullopt, i == 5);
        section->addContent(filledBlock(100, content));
        page.addBlock(section);
    }
    page.fade()->setBackdrop(QColor(10, 20, 30));
    page.resize(420, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(page.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    ASSERT_GT(page.verticalScrollBar()->maximum(), 0);

    // Whatever scrolls under the last 28 px turns into the backdrop; nothing above it changes. No
    // graphics effect lies over the page: an effect repaints changing text from a stale cache.
    const auto expectFadeOverTheBottom = [&] {
        for (const QWidget *widget : page.findChildren<QWidget *>())
            EXPECT_EQ(widget->graphicsEffect(), nullptr) << widget->metaObject()->className();
        // The fade is a 28 px strip across the full width, covering rows 272 to 299 of the 300 px
        // page.
        EXPECT_EQ(page.fade()->geometry(), QRect(0, 300 - 28, 420, 28));
        const QImage shown = page.grab().toImage();
        const int x = 100; // inside the blocks, which start at the page's inset of 20
        // Row 271 lies just above the fade and must show the content colour unchanged.
        EXPECT_EQ(shown.pixelColor(x, 300 - 29), content);
        EXPECT_EQ(shown.pixelColor(x, 299), QColor(10, 20, 30));
        // The middle of the fade must lie strictly between the backdrop's red of 10 and the
        // content's red of 200. The margins 30 and 190 rule out either end.
        const QColor middle = shown.pixelColor(x, 300 - 14);
        EXPECT_GT(middle.red(), 30);
        EXPECT_LT(middle.red(), 190);
    };
    // Blocks are 100 high with 28 between them; the rows checked lie inside a block at both ends.
    page.verticalScrollBar()->setValue(10);
    expectFadeOverTheBottom();
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum() - 40);
    expectFadeOverTheBottom();
    // The last block scrolls clear: the page ends 24 below it.
    const QWidget *lastBlock = page.content()->findChildren<SettingsSection *>().last();
    // This is measured on the content widget, so it holds however far the page is scrolled.
    EXPECT_EQ(page.content()->height() - (lastBlock->y() + lastBlock->height()), 24);
}

TEST(TopicScroll, FadesIntoTheTranslucentBackdropKeepingItsAlpha)
{
    // In a translucent window the bottom row must be exactly the window's own background, not the
    // backdrop laid over the content.
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    auto *page = new TopicScroll(&window);
    auto *section = new SettingsSection(std::nullopt, true);
    section->addContent(filledBlock(600, QColor(200, 40, 40)));
    page->addBlock(section);
    const QColor backdrop(14, 15, 17, 199);
    page->fade()->setBackdrop(backdrop);
    page->resize(300, 200);
    QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
    // Filling the image with the backdrop plays the part of the translucent window's own
    // background. A bottom row that kept alpha 199 and red 14 therefore shows that the backdrop
    // was not drawn again on top.
    image.fill(backdrop);
    page->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor bottom = image.pixelColor(150, 199);
    EXPECT_NEAR(bottom.alpha(), 199, 3);
    EXPECT_NEAR(bottom.red(), 14, 3);
    // Row 150 lies above the fade, which starts at 200 − 28 = 172, so it shows the opaque content.
    EXPECT_EQ(image.pixelColor(150, 150), QColor(200, 40, 40));
}

TEST(SettingsNote, GrowsInHeightAsItNarrows)
{
    SettingsNote note(QStringLiteral("Горячие клавиши работают в любой программе, пока Quorvel запущен. ").repeated(4),
                      false);
    ASSERT_TRUE(note.hasHeightForWidth());
    // Narrower widths must give strictly more height: 180 is taller than 360, and 360 is taller
    // than 1400.
    EXPECT_GT(note.heightForWidth(180), note.heightForWidth(360));
    EXPECT_GT(note.heightForWidth(360), note.heightForWidth(1400));
    EXPECT_TRUE(note.textInteractionFlags() & Qt::TextSelectableByMouse);
    // Comparing rgba64 values checks every channel exactly. setError switches the text colour from
    // the secondary to the error colour.
    EXPECT_EQ(note.palette().color(QPalette::WindowText).rgba64(), toQColor(Theme::secondary).rgba64());
    note.setError(true);
    EXPECT_EQ(note.palette().color(QPalette::WindowText).rgba64(), toQColor(Theme::error).rgba64());
}

TEST(SettingsSection, GivesAWrappingNoteAllTheLinesItWraps)
{
    // A note in a block of a narrow page wraps over several lines; the block leaves room for every one
    // of them (it used to lay the note out narrower than the height it gave it, cutting the last line).
    SettingsSection section(QStringLiteral("Микрофон"), false);
    auto *note = new SettingsNote(QStringLiteral("Не удалось открыть микрофон: устройство занято другой "
                                                 "программой. Закройте её и попробуйте снова."),
                                  true);
    section.addContent(note);
    // The section's height-for-width is used when it reports one, otherwise its size hint.
    section.resize(240, section.heightForWidth(240) > 0 ? section.heightForWidth(240) : section.sizeHint().height());
    section.show();
    // This lets pending layout requests run before the note's geometry is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(note->width(), 240);
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    // The note needs more than two line spacings of height, so the case really does wrap.
    EXPECT_GT(note->heightForWidth(note->width()), QFontMetrics(note->font()).lineSpacing() * 2);
}

TEST(SettingsRow, PutsTheControlAtTheTrailingEdgeAndNamesIt)
{
    auto *control = new QWidget;
    control->setFixedSize(80, 26);
    SettingsRow row(QStringLiteral("Кнопка мыши"), control);
    row.resize(400, 30);
    row.show();
    // QRect::right() is x + width − 1, so 399 in a 400 wide row means the control sits flush with
    // the trailing edge.
    EXPECT_EQ(control->geometry().right(), 399);
    // There are at least 12 px between the label's last pixel column and the control.
    EXPECT_GE(control->x() - row.label()->geometry().right(), 12);
    EXPECT_EQ(control->accessibleName(), QStringLiteral("Кнопка мыши"));
}

TEST(ModeKey, IsThirtyWideForADigitAndWiderForALongerLabel)
{
    ModeKey digit(QStringLiteral("1"));
    EXPECT_EQ(digit.sizeHint().width(), 30);
    ModeKey wide(QStringLiteral("Ctrl+Alt+Shift+Super+9"));
    EXPECT_GT(wide.sizeHint().width(), 30);
    // The key takes no focus, and its accessible name is its label.
    EXPECT_EQ(digit.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(digit.accessibleName(), QStringLiteral("1"));
}

} // namespace
} // namespace quorvel::ui
