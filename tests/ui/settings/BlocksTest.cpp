#include "ui/kit/ThemeColors.h"
#include "ui/settings/ModeKey.h"
#include "ui/settings/SettingsNote.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/TopicScroll.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

QWidget *block(int height)
{
    auto *content = new QWidget;
    content->setFixedHeight(height);
    return content;
}

// The section's bottom row as drawn: the separator line, or nothing.
QColor bottomRowColour(SettingsSection &section)
{
    section.resize(300, section.sizeHint().height());
    QImage image(section.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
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
    EXPECT_EQ(content->y(), 14);
    EXPECT_EQ(untitled.height(), 14 + 40 + 14);

    SettingsSection titled(QStringLiteral("Горячие клавиши"), false);
    QWidget *below = block(40);
    titled.addContent(below);
    titled.resize(300, titled.sizeHint().height());
    titled.show();
    ASSERT_NE(titled.titleLabel(), nullptr);
    EXPECT_EQ(titled.titleLabel()->y(), 14);
    EXPECT_EQ(below->y(), titled.titleLabel()->geometry().bottom() + 1 + 10);
}

TEST(SettingsSection, DrawsTheLineUnderEveryBlockButTheLast)
{
    SettingsSection middle(std::nullopt, false);
    middle.addContent(block(20));
    SettingsSection last(std::nullopt, true);
    last.addContent(block(20));
    const QColor line = bottomRowColour(middle);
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
    const int gap = secondContent->mapTo(page.content(), QPoint()).y() -
                    (firstContent->mapTo(page.content(), QPoint()).y() + firstContent->height());
    EXPECT_EQ(gap, 28);
    EXPECT_EQ(first->x(), 20);
    EXPECT_EQ(first->width(), 420 - 40);
    EXPECT_EQ(first->y(), 2);
}

TEST(TopicScroll, ScrollsWithoutBarsUnderAFadeThatStaysPut)
{
    TopicScroll page;
    for (int i = 0; i < 6; ++i) {
        auto *section = new SettingsSection(std::nullopt, i == 5);
        section->addContent(block(100));
        page.addBlock(section);
    }
    page.resize(420, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(page.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    ASSERT_GT(page.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(page.viewport()->graphicsEffect(), page.fade());

    const auto stops = [&] {
        const QBrush mask = page.fade()->opacityMask();
        const auto *gradient = static_cast<const QLinearGradient *>(mask.gradient());
        return std::make_pair(gradient->finalStop().y(), gradient->stops());
    };
    const auto before = stops();
    EXPECT_DOUBLE_EQ(before.first, page.viewport()->height());
    ASSERT_EQ(before.second.size(), 3);
    EXPECT_NEAR(before.second[1].first, (300.0 - 28) / 300, 1e-9);
    EXPECT_EQ(before.second[1].second.alpha(), 255);
    EXPECT_EQ(before.second[2].second.alpha(), 0);

    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    EXPECT_EQ(stops(), before);
    EXPECT_EQ(page.viewport()->graphicsEffect(), page.fade());
    // The last block scrolls clear: the page ends 24 below it.
    const QWidget *lastBlock = page.content()->findChildren<SettingsSection *>().last();
    EXPECT_EQ(page.content()->height() - (lastBlock->y() + lastBlock->height()), 24);
}

TEST(SettingsNote, GrowsInHeightAsItNarrows)
{
    SettingsNote note(QStringLiteral("Горячие клавиши работают в любой программе, пока Quorvel запущен. ").repeated(4),
                      false);
    ASSERT_TRUE(note.hasHeightForWidth());
    EXPECT_GT(note.heightForWidth(180), note.heightForWidth(360));
    EXPECT_GT(note.heightForWidth(360), note.heightForWidth(1400));
    EXPECT_TRUE(note.textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(note.palette().color(QPalette::WindowText).rgba64(), toQColor(Theme::secondary).rgba64());
    note.setError(true);
    EXPECT_EQ(note.palette().color(QPalette::WindowText).rgba64(), toQColor(Theme::error).rgba64());
}

TEST(SettingsRow, PutsTheControlAtTheTrailingEdgeAndNamesIt)
{
    auto *control = new QWidget;
    control->setFixedSize(80, 26);
    SettingsRow row(QStringLiteral("Кнопка мыши"), control);
    row.resize(400, 30);
    row.show();
    EXPECT_EQ(control->geometry().right(), 399);
    EXPECT_GE(control->x() - row.label()->geometry().right(), 12);
    EXPECT_EQ(control->accessibleName(), QStringLiteral("Кнопка мыши"));
}

TEST(ModeKey, IsThirtyWideForADigitAndWiderForALongerLabel)
{
    ModeKey digit(QStringLiteral("1"));
    EXPECT_EQ(digit.sizeHint().width(), 30);
    ModeKey wide(QStringLiteral("⌃⌥⇧⌘9 Esc"));
    EXPECT_GT(wide.sizeHint().width(), 30);
    EXPECT_EQ(digit.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(digit.accessibleName(), QStringLiteral("1"));
}

} // namespace
} // namespace quorvel::ui
