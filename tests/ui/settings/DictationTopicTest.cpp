/*
 * Tests the hot-key rules, the mouse-button titles and the dictation settings page. The rules are
 * driven by a parameter table, and each call to a rule function returns a refusal text or nothing.
 * The page tests build a DictationTopic over in-memory defaults, a fake hot-key backend and
 * manually advanced delays. They change settings or trust directly and check that the page's
 * fields, notes and menu follow. Key presses are sent to the page as key events carrying X key
 * codes, so the recorder fields inside it treat them as candidates.
 */
#include "ui/settings/DictationTopic.h"
#include "base/DefaultsStore.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "core/settings/AppSettings.h"
#include "hotkeys/FakeHotKeyBackend.h"
#include "ui/controls/MenuItems.h"
#include "ui/controls/PanelState.h"
#include "ui/controls/PillButton.h"
#include "ui/controls/SettingsMenuButton.h"
#include "ui/kit/DelayedCalls.h"
#include "ui/settings/HotKeyRecorder.h"
#include "ui/settings/HotKeyRules.h"
#include "ui/settings/SettingsNote.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// Modifier masks and key codes in the form HotKey stores them, not the X codes of key events.
constexpr quint32 cmd = HotKey::commandMask;
constexpr quint32 shift = HotKey::shiftMask;
constexpr quint32 alt = HotKey::optionMask;
constexpr quint32 ctrl = HotKey::controlMask;
constexpr quint32 keyR = 15;
constexpr quint32 digit5 = 23;
constexpr quint32 keypad5 = 87;
constexpr quint32 keyF5 = 96;

enum class Field { record, quick, panel };

struct RuleCase {
    const char *name;
    Field field;
    // The quick key while the rule runs (the others keep their defaults: record Alt+R, panel Alt+Shift+R).
    HotKey quick;
    HotKey candidate;
    // An empty refusal means the rule accepts the candidate.
    std::optional<QString> refusal;
};

class HotKeyRuleTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(HotKeyRuleTable, RefusesOrAccepts)
{
    const RuleCase &c = GetParam();
    MemoryDefaultsStore defaults;
    AppSettings settings(defaults, false);
    // Only the quick key is set per case. Record and panel keep their defaults, which the rules
    // compare against.
    settings.setQuickHotKey(c.quick);
    // Each rule takes the candidate and the current settings and returns the refusal text, if any.
    const auto rule = c.field == Field::record  ? recordKeyRejection
                      : c.field == Field::quick ? quickKeyRejection
                                                : panelKeyRejection;
    EXPECT_EQ(rule(c.candidate, settings), c.refusal);
}

const auto showsPanel = std::optional<QString>(QStringLiteral("Уже показывает окошко"));
const auto modeDigits = std::optional<QString>(QStringLiteral("Занято цифрами режимов"));
const auto digitsForModes = std::optional<QString>(QStringLiteral("Цифры 1–9 — для режимов"));
const auto startsDictation = std::optional<QString>(QStringLiteral("Уже запускает диктовку"));
const std::optional<QString> accept;

// For example, RecordEqualToPanel offers Alt+Shift+R, the panel's default, and is refused as
// showing the panel. RecordEqualToQuick is accepted, so record and quick may share a key. Mode
// digits follow the quick key's modifiers: with quick on Alt, Alt+5 is refused and Cmd+5 accepted.
// With quick on Cmd (the last row), Cmd+5 is refused.
INSTANTIATE_TEST_SUITE_P(
    Rules, HotKeyRuleTable,
    ::testing::Values(
        RuleCase{"RecordEqualToPanel", Field::record, {keyR, alt}, {keyR, alt | shift}, showsPanel},
        RuleCase{"RecordAModeDigit", Field::record, {keyR, alt}, {digit5, alt}, modeDigits},
        RuleCase{"RecordADigitWithOtherModifiers", Field::record, {keyR, alt}, {digit5, cmd}, accept},
        RuleCase{"RecordEqualToQuick", Field::record, {keyR, ctrl}, {keyR, ctrl}, accept},
        RuleCase{"RecordAKeypadDigit", Field::record, {keyR, alt}, {keypad5, alt}, accept},
        RuleCase{"QuickEqualToPanel", Field::quick, {keyR, alt}, {keyR, alt | shift}, showsPanel},
        RuleCase{"QuickADigitWithCommand", Field::quick, {keyR, alt}, {digit5, cmd}, digitsForModes},
        RuleCase{"QuickADigitWithControlShift", Field::quick, {keyR, alt}, {18, ctrl | shift}, digitsForModes},
        RuleCase{"QuickF5", Field::quick, {keyR, alt}, {keyF5, 0}, accept},
        RuleCase{"QuickEqualToRecord", Field::quick, {keyR, ctrl}, {keyR, alt}, accept},
        RuleCase{"PanelEqualToRecord", Field::panel, {keyR, ctrl}, {keyR, alt}, startsDictation},
        RuleCase{"PanelEqualToQuick", Field::panel, {keyR, ctrl}, {keyR, ctrl}, startsDictation},
        RuleCase{"PanelAModeDigit", Field::panel, {keyR, alt}, {digit5, alt}, modeDigits},
        RuleCase{"PanelADigitWithOtherModifiers", Field::panel, {keyR, alt}, {digit5, cmd}, accept},
        RuleCase{"PanelAModeDigitOfAnotherQuickKey", Field::panel, {keyR, cmd}, {digit5, cmd}, modeDigits}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MouseButtonTitle, NamesTheKnownButtonsAndNothingElse)
{
    // Unknown numbers such as 7 and 0 get the same title as no button at all.
    EXPECT_EQ(mouseButtonShortTitle(std::nullopt), QStringLiteral("Выключено"));
    EXPECT_EQ(mouseButtonShortTitle(2), QStringLiteral("Колесо"));
    EXPECT_EQ(mouseButtonShortTitle(3), QStringLiteral("«Назад»"));
    EXPECT_EQ(mouseButtonShortTitle(4), QStringLiteral("«Вперёд»"));
    EXPECT_EQ(mouseButtonShortTitle(7), QStringLiteral("Выключено"));
    EXPECT_EQ(mouseButtonShortTitle(0), QStringLiteral("Выключено"));
}

// The page over settings in memory, a fake window system and manual time.
class DictationPage : public ::testing::Test {
protected:
    // The page is shown and made the active window, because recording depends on the window having
    // the keyboard. An ASSERT here stops the test before its body runs.
    void SetUp() override
    {
        page.resize(480, 600);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }

    // Opens the mouse-button menu as a click does and answers it.
    QMenu *openMouseMenu()
    {
        // The menu is caught through the menuOpened signal during the click. If the signal does
        // not come in that call, the result is null, which the tests assert against.
        QMenu *opened = nullptr;
        QObject::connect(page.mouseButtonMenu(), &SettingsMenuButton::menuOpened, &page,
                         [&](QMenu *menu) { opened = menu; });
        QTest::mouseClick(page.mouseButtonMenu(), Qt::LeftButton);
        return opened;
    }

    // Finds an action by its shown title, or null if none matches.
    static QAction *item(QMenu *menu, const QString &title)
    {
        for (QAction *action : menu->actions()) {
            if (menuItemTitle(action) == title)
                return action;
        }
        return nullptr;
    }

    // Members are built in declaration order, so the page is built last, over references to
    // everything above it, and destroyed first.
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults, false};
    bool trusted = true;
    // PanelState reads trust through this lambda, so a test can flip `trusted` and then call
    // refreshTrust.
    PanelState state{defaults, [this] { return trusted; }};
    std::shared_ptr<test::FakeHotKeyBackend> backend = std::make_shared<test::FakeHotKeyBackend>();
    HotKeyCenter center{backend};
    ManualDelayedCalls delays;
    DictationTopic page{settings, state, center, delays};
};

TEST_F(DictationPage, TheSharedKeyNoteShowsWhileRecordAndQuickAreOneKey)
{
    // The note is visible at the start, so the default record and quick keys are equal. The page
    // then follows each settings change without being refreshed.
    EXPECT_TRUE(page.sharedKeyNote()->isVisibleTo(&page));
    settings.setQuickHotKey({keyR, ctrl});
    EXPECT_FALSE(page.sharedKeyNote()->isVisibleTo(&page));
    EXPECT_EQ(page.quickField()->shownText(), (HotKey{keyR, ctrl}).displayString());
    settings.setRecordHotKey({keyR, ctrl});
    EXPECT_TRUE(page.sharedKeyNote()->isVisibleTo(&page));
}

TEST_F(DictationPage, EachFieldWritesItsOwnKeyUnderItsRule)
{
    // Only one field records at a time: starting the record field replaces "panel" with "record"
    // and stops the panel field.
    page.panelField()->toggle();
    EXPECT_EQ(state.recordingHotKey(), QStringLiteral("panel"));
    page.recordField()->toggle();
    EXPECT_EQ(state.recordingHotKey(), QStringLiteral("record"));
    EXPECT_FALSE(page.panelField()->isRecording());

    // Alt+Shift+R is the panel key: refused, the record key stays Alt+R.
    QKeyEvent refused(QEvent::KeyPress, Qt::Key_R, Qt::AltModifier | Qt::ShiftModifier, 27, 0, 0, QStringLiteral("R"));
    QApplication::sendEvent(&page, &refused);
    EXPECT_EQ(page.recordField()->shownText(), QStringLiteral("Уже показывает окошко"));
    EXPECT_EQ(settings.recordHotKey(), (HotKey{keyR, alt}));

    // The Meta modifier becomes the command mask. The accepted key ends recording and hides the
    // shared note, since record no longer equals quick.
    QKeyEvent accepted(QEvent::KeyPress, Qt::Key_5, Qt::MetaModifier, 14, 0, 0, QStringLiteral("5"));
    QApplication::sendEvent(&page, &accepted);
    EXPECT_EQ(settings.recordHotKey(), (HotKey{digit5, cmd}));
    EXPECT_FALSE(state.recordingHotKey());
    EXPECT_FALSE(page.sharedKeyNote()->isVisibleTo(&page));

    // The quick key's new modifiers do not re-check the record key.
    settings.setQuickHotKey({keyR, cmd});
    EXPECT_EQ(settings.recordHotKey(), (HotKey{digit5, cmd}));
}

TEST_F(DictationPage, TheMouseMenuStoresTheChosenButton)
{
    EXPECT_EQ(page.mouseButtonMenu()->title(), QStringLiteral("Выключено"));
    QMenu *menu = openMouseMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(menuItemTitle(action));
    // The menu lists the four choices in this order, with longer titles than the button's short
    // ones.
    EXPECT_EQ(titles, (QStringList{"Выключено", "Колесо (средняя)", "Боковая «назад»", "Боковая «вперёд»"}));
    EXPECT_TRUE(item(menu, QStringLiteral("Выключено"))->isChecked());
    item(menu, QStringLiteral("Боковая «вперёд»"))->trigger();
    // The menu is closed by hand, because trigger() does not close it.
    menu->close();
    EXPECT_EQ(settings.mouseButton(), 4);
    EXPECT_EQ(page.mouseButtonMenu()->title(), QStringLiteral("«Вперёд»"));

    menu = openMouseMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(item(menu, QStringLiteral("Боковая «вперёд»"))->isChecked());
    item(menu, QStringLiteral("Выключено"))->trigger();
    menu->close();
    EXPECT_EQ(settings.mouseButton(), std::nullopt);
    // Choosing off removes the stored entry instead of writing a value.
    EXPECT_FALSE(defaults.integer(QStringLiteral("mouseButton")).has_value());
}

TEST_F(DictationPage, AnUnknownStoredButtonShowsOffAndChecksNothing)
{
    // 7 matches no menu item, so the title falls back to off and no item is checked.
    settings.setMouseButton(7);
    EXPECT_EQ(page.mouseButtonMenu()->title(), QStringLiteral("Выключено"));
    QMenu *menu = openMouseMenu();
    ASSERT_NE(menu, nullptr);
    for (QAction *action : menu->actions())
        EXPECT_FALSE(action->isChecked()) << menuItemTitle(action).toStdString();
    menu->close();
}

TEST_F(DictationPage, ThePermissionRowFollowsTheTrust)
{
    EXPECT_TRUE(page.trustedLabel()->isVisibleTo(&page));
    EXPECT_EQ(page.trustedLabel()->accessibleName(), QStringLiteral("Разрешено"));
    EXPECT_FALSE(page.unavailableLabel()->isVisibleTo(&page));
    EXPECT_FALSE(page.permissionNote()->isVisibleTo(&page));

    // Nothing can be granted on X11: the row says so, with no button that would do nothing.
    trusted = false;
    // refreshTrust makes the state re-read the lambda, which now answers false.
    state.refreshTrust();
    EXPECT_FALSE(page.trustedLabel()->isVisibleTo(&page));
    ASSERT_TRUE(page.unavailableLabel()->isVisibleTo(&page));
    EXPECT_EQ(page.unavailableLabel()->accessibleName(), QStringLiteral("Недоступно"));
    EXPECT_TRUE(page.permissionNote()->isVisibleTo(&page));
    EXPECT_EQ(page.permissionNote()->text(), DictationTopic::permissionNoteText());
    QStringList buttons;
    // Every visible pill button on the page is collected, and the list must be empty.
    for (PillButton *button : page.findChildren<PillButton *>())
        if (button->isVisibleTo(&page))
            buttons << button->title();
    EXPECT_TRUE(buttons.isEmpty()) << buttons.join(QLatin1Char('|')).toStdString();
}

} // namespace
} // namespace quorvel::ui

namespace quorvel::ui {
namespace {

TEST_F(DictationPage, LeavingThePageEndsTheRecordingAndGivesTheKeysBack)
{
    // Starting the quick field pauses the hot-key center. Hiding the page must end the recording
    // and resume the center.
    page.quickField()->toggle();
    ASSERT_TRUE(center.isPaused());
    page.hide();
    EXPECT_FALSE(state.recordingHotKey());
    EXPECT_FALSE(center.isPaused());
}

} // namespace
} // namespace quorvel::ui
