/*
 * Tests the mode menu and the process menu built from a PanelFixture's controller, panel state and
 * settings. `describe` flattens each action to one line, so a whole menu compares as a string
 * list. The mode menu lists the built-in modes, then custom modes under their own header, then an
 * item for a new mode. Its digit keys carry the quick hot key's modifiers and pick a mode while
 * the menu is open. A pick is stored per context application once the controller has captured one,
 * and otherwise only as the global mode. The process menu lists modes for rewriting the shown
 * record and is disabled while a job runs.
 */
#include "ui/support/PanelFixture.h"

#include "ui/controls/MenuItems.h"
#include "ui/menus/MenuButtonLabel.h"
#include "ui/menus/ModeMenus.h"
#include "ui/menus/ProcessMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::ui {
namespace {

using test::PanelFixture;

// One line per action: "# Header", "---", or the title, "[x]" when checked and the shortcut column.
QStringList describe(const QMenu &menu)
{
    QStringList lines;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator()) {
            // A separator with text stands for a section header; one without text is a plain rule.
            lines << (action->text().isEmpty() ? QStringLiteral("---") : QStringLiteral("# ") + action->text());
            continue;
        }
        QString line = menuItemTitle(action);
        if (action->isChecked())
            line += QStringLiteral(" [x]");
        const QString keys = menuItemShortcutText(action);
        if (!keys.isEmpty())
            line += QStringLiteral(" | ") + keys;
        lines << line;
    }
    return lines;
}

QAction *findAction(const QMenu &menu, const QString &title)
{
    // Matches on a title prefix, so a test can name a mode by its short name; it returns the first
    // match, or nullptr when nothing matches.
    for (QAction *action : menu.actions())
        if (!action->isSeparator() && menuItemTitle(action).startsWith(title))
            return action;
    return nullptr;
}

// The key column as the shared menu items show a key with modifiers, so the table does not depend on
// how key names are spelled.
QString keyText(int digit, Qt::KeyboardModifiers modifiers)
{
    return keyEquivalentText(QString::number(digit), modifiers);
}

// Holds the quick hot key's modifiers in the settings' mask form, and the Qt modifiers the menu is
// expected to show and accept for the digits.
struct ModeMenuCase {
    const char *name;
    int customModes;
    quint32 quickModifiers;
    Qt::KeyboardModifiers expectedFlags;
};

class ModeMenuTable : public ::testing::TestWithParam<ModeMenuCase> {};

TEST_P(ModeMenuTable, ListsTheModesWithTheirDigitKeys)
{
    const ModeMenuCase &c = GetParam();
    PanelFixture f;
    // The quick hot key's modifiers decide which modifiers the digit keys of the menu carry.
    f.settings.setQuickHotKey(HotKey{HotKey::keyCodeR, c.quickModifiers});
    QList<CustomMode> modes;
    for (int i = 0; i < c.customModes; ++i)
        modes << f.addCustomMode(QStringLiteral("Мой %1").arg(i + 1), QStringLiteral("x"));

    std::unique_ptr<QMenu> menu(makeModeMenu(f.controller, f.state));
    QStringList expected{QStringLiteral("# Режим")};
    const QStringList builtIn{QStringLiteral("Как есть — без обработки"),
                              QStringLiteral("Чистка — убрать паразиты, повторы и оговорки"),
                              QStringLiteral("Для ИИ — ясное сообщение нейросети"),
                              QStringLiteral("Постирония — тот же смысл, постироничная подача")};
    // Built-in mode i gets digit i + 1, and only the first is checked, as the fixture's current
    // mode; custom mode i then gets digit i + 5.
    for (int i = 0; i < 4; ++i)
        expected << builtIn[i] + (i == 0 ? QStringLiteral(" [x]") : QString()) + QStringLiteral(" | ") +
                        keyText(i + 1, c.expectedFlags);
    if (c.customModes > 0) {
        expected << QStringLiteral("# Свои");
        for (int i = 0; i < c.customModes; ++i)
            expected << QStringLiteral("Мой %1 | ").arg(i + 1) + keyText(i + 5, c.expectedFlags);
    }
    expected << QStringLiteral("---") << QStringLiteral("Новый режим…");
    EXPECT_EQ(describe(*menu), expected);
    // Every item stays enabled; the keys are only shown, never shortcuts of the panel.
    for (const QAction *action : menu->actions()) {
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }

    // While the menu is open the shown key picks its mode and closes the menu; the digit with other
    // modifiers picks nothing.
    QList<ModeChoice> choices;
    // Choices are listed in digit order: built-ins in allCases order, then custom modes in
    // creation order, so choices[i] is what digitKeys[i] should pick.
    for (const ProcessingMode::Value value : ProcessingMode::allCases())
        choices << ModeChoice::builtIn(ProcessingMode(value));
    for (const CustomMode &mode : modes)
        choices << ModeChoice::custom(mode.id);
    const Qt::Key digitKeys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                                 Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9};
    // Builds a fresh menu for each key press because a pick closes the menu; WA_DeleteOnClose
    // frees it once closed. The ASSERT inside the lambda returns only from the lambda.
    const auto press = [&f, &c](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        auto *open = makeModeMenu(f.controller, f.state);
        open->setAttribute(Qt::WA_DeleteOnClose);
        open->popup(QPoint(0, 0));
        ASSERT_EQ(QApplication::activePopupWidget(), open);
        QTest::keyClick(open, key, modifiers);
        // A pick closes the popup, so having no active popup after the click means the key was
        // taken.
        const bool closed = QApplication::activePopupWidget() == nullptr;
        // A menu the key did not close is closed by hand, so the next press starts with no popup
        // open.
        if (!closed)
            open->close();
        QApplication::processEvents();
        EXPECT_EQ(closed, modifiers == c.expectedFlags) << "a pick closes the menu";
    };
    for (qsizetype i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // The mode set beforehand is the next choice, wrapping around, so it always differs from
        // choices[i]; with four choices, for example, i = 3 starts from choices[0].
        const ModeChoice before = choices[(i + 1) % choices.size()];
        f.settings.setMode(before);
        // XOR toggles Control: with Alt expected this sends Ctrl+Alt, and with Ctrl+Alt expected
        // it sends Alt alone. Either way the modifiers are wrong, so the mode must stay as it was.
        press(digitKeys[i], c.expectedFlags ^ Qt::ControlModifier);
        EXPECT_EQ(f.settings.mode(), before);
        press(digitKeys[i], c.expectedFlags);
        EXPECT_EQ(f.settings.mode(), choices[i]);
    }
}

// Four built-ins plus five custom modes use all nine digits; the last case checks that
// Command+Shift in the hot key becomes Meta+Shift on the menu.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeMenuTable,
    ::testing::Values(ModeMenuCase{"NoCustomModesOption", 0, HotKey::optionMask, Qt::AltModifier},
                      ModeMenuCase{"TwoCustomModesControlOption", 2, HotKey::controlMask | HotKey::optionMask,
                                   Qt::ControlModifier | Qt::AltModifier},
                      ModeMenuCase{"FiveCustomModesControlOption", 5, HotKey::controlMask | HotKey::optionMask,
                                   Qt::ControlModifier | Qt::AltModifier},
                      ModeMenuCase{"FiveCustomModesBareDigits", 5, 0, Qt::NoModifier},
                      ModeMenuCase{"CommandShiftIsSuperShift", 2, HotKey::commandMask | HotKey::shiftMask,
                                   Qt::MetaModifier | Qt::ShiftModifier}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ModeMenu, ModeKeyEquivalentsAreTheNineDigitsWithTheQuickKeysModifiers)
{
    PanelFixture f;
    // Bits other than the four modifiers are ignored.
    f.settings.setQuickHotKey(HotKey{HotKey::keyCodeR, HotKey::controlMask | 0x4000});
    // All nine entries carry the same modifiers, only Control here, whatever other bits the hot
    // key held.
    const auto keys = modeKeyEquivalents(f.settings);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(keys[i], (ModeKeyEquivalent{QString::number(i + 1), Qt::ControlModifier}));
}

TEST(ModeMenu, ChecksTheContextApplicationsModeAndNamesItInTheHeader)
{
    PanelFixture f;
    const CustomMode mode = f.addCustomMode(QStringLiteral("  "), QStringLiteral("x"));
    // The fixture supplies a context application; the ASSERT stops the test if none was captured.
    f.controller.captureContext();
    ASSERT_TRUE(f.controller.contextAppName());
    f.controller.chooseModeForApp(ModeChoice::custom(mode.id));

    std::unique_ptr<QMenu> menu(makeModeMenu(f.controller, f.state));
    const QStringList lines = describe(*menu);
    // Once an application is captured, the header line names it instead of the plain section
    // title.
    EXPECT_EQ(lines.first(), QStringLiteral("# ") + modeMenuHeader(*f.controller.contextAppName()));
    EXPECT_EQ(modeMenuHeader(QStringLiteral("Gedit")), QStringLiteral("Режим для «Gedit»"));
    // A name of spaces only is listed as "Без названия", and it is the checked one.
    // The fixture's settings keep the default quick key, Option-R.
    EXPECT_TRUE(lines.contains(QStringLiteral("Без названия [x] | ") + keyText(5, Qt::AltModifier)))
        << lines.join(u'\n').toStdString();
    // The remembered choice for the application replaces the global one, so the default built-in
    // is no longer checked.
    EXPECT_FALSE(findAction(*menu, QStringLiteral("Как есть"))->isChecked());
}

TEST(ModeMenu, ADeletedRememberedCustomModeChecksAsIs)
{
    PanelFixture f;
    const CustomMode mode = f.addCustomMode(QStringLiteral("Письмо"), QStringLiteral("x"));
    f.controller.captureContext();
    f.controller.chooseModeForApp(ModeChoice::custom(mode.id));
    // Deleting the remembered custom mode leaves a stale id behind, and the menu must fall back to
    // checking the as-is mode.
    f.settings.deleteCustomMode(mode.id);
    std::unique_ptr<QMenu> menu(makeModeMenu(f.controller, f.state));
    EXPECT_TRUE(findAction(*menu, QStringLiteral("Как есть"))->isChecked());
}

TEST(ModeMenu, PickingAModeRemembersItForTheContextApplication)
{
    PanelFixture f;
    f.controller.captureContext();
    // Per-application choices are keyed by bundle ID, not by the display name shown in the header.
    const std::optional<QString> app = f.controller.contextBundleID();
    ASSERT_TRUE(app);
    std::unique_ptr<QMenu> menu(makeModeMenu(f.controller, f.state));
    findAction(*menu, QStringLiteral("Для ИИ"))->trigger();
    // A pick is stored both for the application and as the global mode.
    EXPECT_EQ(f.settings.modeForApp(app), ModeChoice::builtIn(ProcessingMode::prompt));
    EXPECT_EQ(f.settings.mode(), ModeChoice::builtIn(ProcessingMode::prompt));
}

TEST(ModeMenu, WithoutAContextApplicationAChoiceChangesOnlyTheGlobalMode)
{
    PanelFixture f;
    std::unique_ptr<QMenu> menu(makeModeMenu(f.controller, f.state));
    EXPECT_EQ(describe(*menu).first(), QStringLiteral("# Режим"));
    findAction(*menu, QStringLiteral("Чистка"))->trigger();
    EXPECT_EQ(f.settings.mode(), ModeChoice::builtIn(ProcessingMode::cleanup));
    // Without a captured context, the per-application map stays empty.
    EXPECT_TRUE(f.settings.modeByApp().isEmpty());
}

TEST(ProcessMenu, OffersEveryModeButAsIsWithoutChecksOrKeys)
{
    PanelFixture f;
    for (int i = 0; i < 5; ++i)
        f.addCustomMode(QStringLiteral("Мой %1").arg(i + 1), QStringLiteral("x"));
    f.controller.chooseModeForApp(ModeChoice::builtIn(ProcessingMode::cleanup));
    std::unique_ptr<QMenu> menu(makeProcessMenu(f.controller, f.state));
    // The as-is mode is left out, and nothing is checked even though a mode was chosen; no digit
    // keys are shown.
    EXPECT_EQ(describe(*menu), (QStringList{QStringLiteral("# Обработать в режиме"),
                                            QStringLiteral("Чистка — убрать паразиты, повторы и оговорки"),
                                            QStringLiteral("Для ИИ — ясное сообщение нейросети"),
                                            QStringLiteral("Постирония — тот же смысл, постироничная подача"),
                                            QStringLiteral("# Свои"), QStringLiteral("Мой 1"), QStringLiteral("Мой 2"),
                                            QStringLiteral("Мой 3"), QStringLiteral("Мой 4"), QStringLiteral("Мой 5"),
                                            QStringLiteral("---"), QStringLiteral("Новый режим…")}));
}

TEST(ProcessMenu, RewritesTheShownRecordInThePickedMode)
{
    PanelFixture f;
    // The fake's answer does not matter here; the test checks only the text that was sent for
    // processing.
    f.fake.processAnswer = [](const QString &text, const ProcessingRequest &) { return text.toUpper(); };
    const Transcript record = f.addRecord(QStringLiteral("привет"));
    f.controller.open(record);
    std::unique_ptr<QMenu> menu(makeProcessMenu(f.controller, f.state));
    findAction(*menu, QStringLiteral("Постирония"))->trigger();
    // Processing goes through the event loop, so draining it lets the request reach the fake
    // before the count is taken.
    quorvel::test::drainEvents();
    ASSERT_EQ(f.fake.processed.size(), 1);
    EXPECT_EQ(f.fake.processed.first().first, QStringLiteral("привет"));
}

// Holds how many custom modes exist before the test and whether triggering "new mode" should open
// an editor.
struct NewModeCase {
    const char *name;
    int existing;
    bool editorOpens;
};

class NewModeTable : public ::testing::TestWithParam<NewModeCase> {};

TEST_P(NewModeTable, OpensTheModesTopicWithANewModeWhileThereIsRoom)
{
    const NewModeCase &c = GetParam();
    PanelFixture f;
    for (int i = 0; i < c.existing; ++i)
        f.addCustomMode(QStringLiteral("Мой %1").arg(i + 1), QStringLiteral("x"));
    // Both menus are tried, and the panel state is reset first each time. before is read on every
    // pass: with four existing modes, the first trigger adds a fifth, so the process-menu pass
    // starts at five and must open no editor.
    for (const bool process : {false, true}) {
        f.state.setShowingSettings(false);
        f.state.setEditingModeID(std::nullopt);
        std::unique_ptr<QMenu> menu(process ? makeProcessMenu(f.controller, f.state)
                                            : makeModeMenu(f.controller, f.state));
        const qsizetype before = f.settings.customModes().size();
        findAction(*menu, QStringLiteral("Новый режим…"))->trigger();
        EXPECT_TRUE(f.state.showingSettings());
        EXPECT_EQ(f.state.settingsTopic(), SettingsTopic::modes);
        // At most five custom modes: a new mode is created and edited only when fewer than five
        // existed. Otherwise only the modes topic of the settings opens.
        EXPECT_EQ(f.state.editingModeID().has_value(), c.editorOpens && before < 5);
        if (f.state.editingModeID()) {
            // The created mode is appended last, and it is the one put into the editor.
            EXPECT_EQ(f.settings.customModes().last().id, *f.state.editingModeID());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NewModeTable,
                         ::testing::Values(NewModeCase{"NoModes", 0, true}, NewModeCase{"FourModes", 4, true},
                                           NewModeCase{"FiveModes", 5, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ProcessMenu, IsDisabledWhileTheShownRecordIsRewrittenInBothForms)
{
    PanelFixture f;
    // The gate holds the fake's processing until it is set, which keeps the job running for the
    // disabled checks.
    f.fake.processGate.emplace();
    f.fake.processAnswer = [](const QString &text, const ProcessingRequest &) { return text; };
    const Transcript record = f.addRecord(QStringLiteral("привет"));
    f.controller.open(record);
    // A title gives a text label; std::nullopt gives a symbol-only label.
    ProcessMenu titled(QStringLiteral("Обработать"), f.controller, f.state);
    ProcessMenu bare(std::nullopt, f.controller, f.state);
    EXPECT_TRUE(titled.isEnabled());
    EXPECT_TRUE(bare.isEnabled());
    EXPECT_EQ(titled.toolTip(), QStringLiteral("Обработать исходник в другом режиме — получится новая версия"));

    auto *titledLabel = static_cast<MenuButtonLabel *>(titled.label());
    auto *bareLabel = static_cast<MenuButtonLabel *>(bare.label());
    ASSERT_TRUE(titledLabel->text());
    EXPECT_EQ(titledLabel->text()->text, QStringLiteral("Обработать"));
    EXPECT_FALSE(titledLabel->symbol());
    ASSERT_TRUE(bareLabel->symbol());
    EXPECT_EQ(bareLabel->symbol()->name, QStringLiteral("wand.and.stars"));
    EXPECT_FALSE(bareLabel->text());

    // With a job in flight both forms are disabled; once the gate opens and events drain, the job
    // clears and both become enabled again.
    f.controller.processCurrent(ModeChoice::builtIn(ProcessingMode::cleanup));
    quorvel::test::drainEvents();
    ASSERT_NE(f.controller.currentJob(), nullptr);
    EXPECT_FALSE(titled.isEnabled());
    EXPECT_FALSE(bare.isEnabled());

    f.fake.processGate->set();
    quorvel::test::drainEvents();
    EXPECT_EQ(f.controller.currentJob(), nullptr);
    EXPECT_TRUE(titled.isEnabled());
    EXPECT_TRUE(bare.isEnabled());
}

} // namespace
} // namespace quorvel::ui
