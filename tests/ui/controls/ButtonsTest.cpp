/*
 * Checks the small custom controls through their public state: PillButton clicks, colours and
 * sizes, CopyButton and CopyIcon in and out of the copied state, IconButton help and hover fill,
 * WellFrame lighting, Keycap padding, and ErrorBanner's action and wrapping. Hover comes from
 * test::hover, and colours are compared as Theme values, with withAlpha building the dimmed ones.
 */
#include "ControlTestSupport.h"

#include "ui/controls/CopyButton.h"
#include "ui/controls/ErrorBanner.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/Keycap.h"
#include "ui/controls/PillButton.h"
#include "ui/controls/WellFrame.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// Takes the colour by value, so the Theme constant passed in stays unchanged.
ThemeColor withAlpha(ThemeColor color, double alpha)
{
    color.alpha = alpha;
    return color;
}

TEST(PillButton, ClicksOnceWhenEnabledAndNeverWhenDisabled)
{
    PillButton button(QStringLiteral("Войти"), std::nullopt, false, 28);
    button.resize(button.sizeHint());
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // The click lands at the centre of the resized button, inside its hit area.
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(clicked.count(), 1);
    button.setEnabled(false);
    // A disabled button must not add a second click.
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(clicked.count(), 1);
    // The title counts as the accessible name when none is set.
    EXPECT_EQ(button.accessibleName().isEmpty() ? button.text() : button.accessibleName(), QStringLiteral("Войти"));
    // The height passed to the constructor fixes the size hint's height.
    EXPECT_EQ(button.sizeHint().height(), 28);
}

TEST(PillButton, DisabledShowsDimTitleAndNoHoverFill)
{
    PillButton button(QStringLiteral("Выйти"), std::nullopt, false, 28);
    button.setEnabled(false);
    test::hover(&button, true);
    // The hover is still recorded while disabled; only the colours ignore it.
    EXPECT_TRUE(button.isHovered());
    EXPECT_EQ(button.fillColor(), Theme::capsuleFill);
    EXPECT_EQ(button.foregroundColor(), withAlpha(Theme::text, 0.4));
    button.setEnabled(true);
    // Enabling while the pointer is still over the button switches to the hover fill without a new
    // hover event.
    EXPECT_EQ(button.fillColor(), Theme::capsuleHover);

    // A highlighted button keeps its accent look even when disabled, with the fill at 14% accent.
    button.setHighlighted(true);
    button.setEnabled(false);
    EXPECT_EQ(button.foregroundColor(), Theme::accent);
    EXPECT_EQ(button.fillColor(), withAlpha(Theme::accent, 0.14));
}

TEST(PillButton, ASymbolWidensItByItsBoxAndSpacing)
{
    PillButton plain(QStringLiteral("Удалить"), std::nullopt, false, 26);
    PillButton withSymbol(QStringLiteral("Удалить"), QStringLiteral("trash"), false, 26);
    PillButton unknown(QStringLiteral("Удалить"), QStringLiteral("no.such.symbol"), false, 26);
    // The symbol must add more than 12 px of width.
    EXPECT_GT(withSymbol.sizeHint().width(), plain.sizeHint().width() + 12);
    // An unknown symbol name takes no space at all.
    EXPECT_EQ(unknown.sizeHint().width(), plain.sizeHint().width());
}

TEST(CopyButton, TitleSymbolAndTooltipPerState)
{
    struct Case {
        bool copied;
        const char *title;
        const char *symbol;
    };
    CopyButton button;
    // The cases go to copied and back, so the return to the plain state is checked as well.
    for (const Case &c : {Case{false, "Копировать", "doc.on.doc"}, Case{true, "Скопировано", "checkmark"},
                          Case{false, "Копировать", "doc.on.doc"}}) {
        button.setCopied(c.copied);
        EXPECT_EQ(button.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(button.symbol(), QString::fromUtf8(c.symbol));
        EXPECT_EQ(button.isHighlighted(), c.copied);
        // The tooltip and height stay the same in both states.
        EXPECT_EQ(button.toolTip(), QStringLiteral("Скопировать текст в буфер обмена"));
        EXPECT_EQ(button.sizeHint().height(), 26);
    }
}

TEST(CopyIcon, ShowsTheCheckmarkWithItsOwnHelpWhileCopied)
{
    CopyIcon icon(QStringLiteral("Скопировать исходный текст"));
    EXPECT_EQ(icon.symbol(), QStringLiteral("doc.on.doc"));
    EXPECT_EQ(icon.toolTip(), QStringLiteral("Скопировать исходный текст"));
    EXPECT_EQ(icon.foregroundColor(), Theme::secondary);

    icon.setCopied(true);
    EXPECT_EQ(icon.symbol(), QStringLiteral("checkmark"));
    // While copied, the tooltip and accessible name both switch to the copied text.
    EXPECT_EQ(icon.toolTip(), QStringLiteral("Скопировано"));
    EXPECT_EQ(icon.accessibleName(), QStringLiteral("Скопировано"));
    EXPECT_EQ(icon.foregroundColor(), Theme::text);
    EXPECT_EQ(icon.fillColor(), Theme::selectedFill);

    icon.setCopied(false);
    // Leaving the copied state restores the help text given to the constructor.
    EXPECT_EQ(icon.toolTip(), QStringLiteral("Скопировать исходный текст"));
    EXPECT_EQ(icon.accessibleName(), QStringLiteral("Скопировать исходный текст"));
}

TEST(IconButton, HelpIsTooltipAndAccessibleNameAndHoverFills)
{
    IconButton button(QStringLiteral("gearshape"), QStringLiteral("Настройки"), false);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Настройки"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Настройки"));
    EXPECT_EQ(button.sizeHint(), QSize(26, 24));
    // Unhovered, the fill is fully transparent.
    EXPECT_EQ(button.fillColor().alpha, 0);
    test::hover(&button, true);
    EXPECT_EQ(button.fillColor(), Theme::selectedFill);
    test::hover(&button, false);
    EXPECT_EQ(button.fillColor().alpha, 0);
    // Tab focus only, so a mouse click does not move focus to the button.
    EXPECT_EQ(button.focusPolicy(), Qt::TabFocus);
}

TEST(WellFrame, LightsUnderThePointerEvenWhenDisabled)
{
    WellFrame well(6);
    well.setEnabled(false);
    EXPECT_EQ(well.fillColor(), Theme::fieldFill);
    test::hover(&well, true);
    // Unlike PillButton, a disabled well still lights under the pointer.
    EXPECT_EQ(well.fillColor(), Theme::wellActive);
    test::hover(&well, false);
    // Being active lights the well even after the pointer has left.
    well.setActive(true);
    EXPECT_EQ(well.fillColor(), Theme::wellActive);
}

TEST(Keycap, IsPaddedAroundItsLabel)
{
    Keycap narrow(QStringLiteral("R"));
    Keycap wide(QStringLiteral("Alt+Shift+R"));
    EXPECT_GT(wide.sizeHint().width(), narrow.sizeHint().width());
    // Even a one-letter label gives a width of at least 24.
    EXPECT_GE(narrow.sizeHint().width(), 16 + 8);
    EXPECT_EQ(narrow.accessibleName(), QStringLiteral("R"));
}

TEST(ErrorBanner, ShowsTheMessageAloneWithoutAnAction)
{
    ErrorBanner banner(QStringLiteral("Нет сети"), std::nullopt);
    EXPECT_EQ(banner.actionButton(), nullptr);
    EXPECT_EQ(banner.message(), QStringLiteral("Нет сети"));
}

TEST(ErrorBanner, RunsItsActionAndGrowsInsteadOfCuttingALongMessage)
{
    int performed = 0;
    // Twelve repeats make the message long enough to wrap at narrow widths.
    const QString message = QStringLiteral("Сервер не отвечает. ").repeated(12);
    ErrorBanner banner(message, ErrorBanner::Action{QStringLiteral("Обновить"), [&] { ++performed; }});
    ASSERT_NE(banner.actionButton(), nullptr);
    // The click point lies inside the action button.
    QTest::mouseClick(banner.actionButton(), Qt::LeftButton, {}, QPoint(10, 13));
    EXPECT_EQ(performed, 1);
    ASSERT_TRUE(banner.hasHeightForWidth());
    // A narrower width gives a taller banner, which shows the message wraps instead of being cut.
    EXPECT_GT(banner.heightForWidth(300), banner.heightForWidth(900));
    EXPECT_GE(banner.heightForWidth(900), 26 + 18);
}

} // namespace
} // namespace quorvel::ui
