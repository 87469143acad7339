/*
 * Drives a real settings view from the fixture's panel state and checks which page it shows, the
 * header's crumb and title, where arrow and Escape keys go, when an untouched new mode is thrown
 * away, and when the trust is read and the keyboard asked for. Each view sits inside a KeyCatcher
 * window, so any key the view leaves alone reaches the window and lands in `keys`. The fixture's
 * delayed calls only run when a test calls `f.calls.advance`, so focus that waits on them moves
 * only after that call. The last test checks ColumnRow's colour functions on their own, with no
 * view.
 */
#include "SettingsFixture.h"

#include "ui/controls/IconButton.h"
#include "ui/kit/Motion.h"
#include "ui/settings/ColumnRow.h"
#include "ui/settings/Crumb.h"
#include "ui/settings/InstructionField.h"
#include "ui/settings/ModeEditor.h"
#include "ui/settings/ModesTopic.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/TopicColumn.h"
#include "ui/settings/TopicHeader.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using quorvel::ui::SettingsTopic;
using quorvel::ui::SettingsView;

namespace {

// Catches the keys the settings leave alone, as the panel would.
class KeyCatcher : public QWidget {
public:
    // Every key that reaches the window, in order. Tests clear it before a press and expect it
    // empty when the view consumed the key.
    QList<int> keys;

protected:
    // The key is recorded and the base handler is not called, so the key goes no further.
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

// Signed in by default. The signed-out variant below passes false, and the fixture then starts
// with no stored token.
class SettingsViewTest : public ::testing::Test {
public:
    explicit SettingsViewTest(bool signedIn = true) : f(signedIn) {}

    // The view is a child of the window, so Qt hands any key event the view ignores on to the
    // window's keyPressEvent.
    SettingsView &makeView()
    {
        view = new SettingsView(*f.controller, f.state, f.calls, &window);
        window.resize(640, 480);
        // On screen, as the panel shows its settings face.
        window.show();
        return *view;
    }

    // Draining events after the state change lets queued work run before the test asserts on the
    // page or focus.
    void openSettings()
    {
        f.state.setShowingSettings(true);
        drainEvents();
    }

    // qobject_cast yields null when the current page is of another type, so a non-null check tells
    // which kind of page is shown.
    template <typename Page> Page *pageAs() const { return qobject_cast<Page *>(view->page()); }

    // Members are destroyed in reverse order, so the window, and with it the view, goes before
    // `f`. The view holds references to the fixture's controller, state and calls, so this order
    // must be kept.
    SettingsFixture f;
    KeyCatcher window;
    SettingsView *view = nullptr;
};

class SignedOutSettingsViewTest : public SettingsViewTest {
protected:
    SignedOutSettingsViewTest() : SettingsViewTest(false) {}
};

// Before the settings are shown there is no page. Once shown, the page and its key follow the
// topic and the edited mode.
TEST_F(SettingsViewTest, ThePageFollowsTheTopicAndTheEditedMode)
{
    makeView();
    EXPECT_EQ(view->page(), nullptr);
    f.state.setSettingsTopic(SettingsTopic::dictation);
    openSettings();
    ASSERT_NE(view->page(), nullptr);
    EXPECT_EQ(view->pageKey(), QStringLiteral("dictation"));

    const CustomMode mode = f.addMode(QStringLiteral("Письмо"), QStringLiteral("Вежливо"));
    f.state.setSettingsTopic(SettingsTopic::modes);
    EXPECT_NE(pageAs<ui::ModesTopic>(), nullptr);
    f.state.setEditingModeID(mode.id);
    ASSERT_NE(pageAs<ui::ModeEditor>(), nullptr);
    EXPECT_EQ(pageAs<ui::ModeEditor>()->modeID(), mode.id);
    // An edited mode's key is "modes:" plus its UUID without braces, in upper case.
    EXPECT_EQ(view->pageKey(), QStringLiteral("modes:") + mode.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(view->header()->showsBreadcrumb());
    EXPECT_EQ(view->header()->titleLabel()->text(), QStringLiteral("Письмо"));

    // Another mode gets an editor of its own.
    const CustomMode other = f.addMode(QStringLiteral("Другой"), QStringLiteral("Иначе"));
    // QPointer turns null once the first editor is deleted. That happens only when deferred
    // deletes are sent, so the old page is released through deleteLater.
    QPointer<QWidget> first = view->page();
    f.state.setEditingModeID(other.id);
    ASSERT_NE(pageAs<ui::ModeEditor>(), nullptr);
    EXPECT_NE(view->page(), first.data());
    EXPECT_EQ(pageAs<ui::ModeEditor>()->modeID(), other.id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

// The fixture sets the highlight duration to zero. Here 30 ms makes a real fade run, and runUntil
// waits until the effect is taken off the new page.
TEST_F(SettingsViewTest, ACrossFadeLeavesTheNewPageWhole)
{
    makeView();
    window.show();
    openSettings();
    ui::MotionDurations shortFade;
    shortFade.highlight = std::chrono::milliseconds(30);
    ui::setMotionDurations(shortFade);
    f.state.setSettingsTopic(SettingsTopic::app);
    ASSERT_NE(view->page(), nullptr);
    EXPECT_NE(view->page()->graphicsEffect(), nullptr) << "the new page fades in";
    EXPECT_TRUE(runUntil([&] { return view->page()->graphicsEffect() == nullptr; }));
}

// An editing ID that matches no stored mode shows the list, yet the header keeps the crumb and
// reads "Новый режим".
TEST_F(SettingsViewTest, AnEditedModeThatDoesNotExistShowsTheListUnderTheCrumb)
{
    makeView();
    f.state.setSettingsTopic(SettingsTopic::modes);
    f.state.setEditingModeID(QUuid::createUuid());
    openSettings();
    EXPECT_NE(pageAs<ui::ModesTopic>(), nullptr);
    EXPECT_TRUE(view->header()->showsBreadcrumb());
    EXPECT_EQ(view->header()->titleLabel()->text(), QStringLiteral("Новый режим"));

    // A mode deleted elsewhere while its editor shows gives the list back.
    const CustomMode mode = f.addMode(QStringLiteral("Письмо"), QStringLiteral("Вежливо"));
    f.state.setEditingModeID(mode.id);
    ASSERT_NE(pageAs<ui::ModeEditor>(), nullptr);
    f.settings.deleteCustomMode(mode.id);
    EXPECT_NE(pageAs<ui::ModesTopic>(), nullptr);
}

// A name of spaces only counts as blank, so the title falls back to "Новый режим". The crumb
// clears the edited mode but keeps the modes topic.
TEST_F(SettingsViewTest, TheCrumbGoesBackToTheListAndABlankNameReadsNewMode)
{
    const CustomMode mode = f.addMode(QStringLiteral("   "), QStringLiteral("Вежливо"));
    makeView();
    f.state.setSettingsTopic(SettingsTopic::modes);
    f.state.setEditingModeID(mode.id);
    openSettings();
    EXPECT_EQ(view->header()->titleLabel()->text(), QStringLiteral("Новый режим"));
    view->header()->crumb()->click();
    EXPECT_EQ(f.state.editingModeID(), std::nullopt);
    EXPECT_EQ(f.state.settingsTopic(), SettingsTopic::modes);
    EXPECT_NE(pageAs<ui::ModesTopic>(), nullptr);
    EXPECT_FALSE(view->header()->showsBreadcrumb());
    EXPECT_EQ(view->header()->titleLabel()->text(), QStringLiteral("Режимы"));
}

// Each case is a way out of the editor for a freshly opened new mode, and each must delete that
// mode from the settings. One view serves all cases, and openSettings reopens it at the start of
// each pass.
TEST_F(SettingsViewTest, LeavingTheEditorDiscardsAnUntouchedNewMode)
{
    struct Case {
        const char *label;
        std::function<void(SettingsViewTest &)> leave;
    };
    const Case cases[] = {
        {"another topic", [](SettingsViewTest &t) { t.view->column()->select(SettingsTopic::dictation); }},
        {"the crumb", [](SettingsViewTest &t) { t.view->header()->crumb()->click(); }},
        {"Escape's close", [](SettingsViewTest &t) { t.f.state.setEditingModeID(std::nullopt); }},
        {"the settings left", [](SettingsViewTest &t) { t.f.state.setShowingSettings(false); }},
        {"an arrow key", [](SettingsViewTest &t) { QTest::keyClick(t.view->column()->topicList(), Qt::Key_Down); }},
    };
    makeView();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        openSettings();
        // openNewMode stores an empty mode and makes it the edited one, so its ID is read back
        // from the state on the next lines.
        f.state.openNewMode(f.settings);
        ASSERT_NE(pageAs<ui::ModeEditor>(), nullptr);
        const QUuid id = *f.state.editingModeID();
        c.leave(*this);
        // `stored` scans the settings' custom modes by ID, so an empty result means the mode was
        // removed.
        EXPECT_FALSE(f.stored(id).has_value());
    }
}

// Deleting takes two steps, asking and then confirming. Afterwards the list replaces the editor
// and the mode is gone from the settings.
TEST_F(SettingsViewTest, DeletingFromTheEditorReturnsToTheList)
{
    const CustomMode mode = f.addMode(QStringLiteral("Письмо"), QStringLiteral("Вежливо"));
    makeView();
    f.state.setSettingsTopic(SettingsTopic::modes);
    f.state.setEditingModeID(mode.id);
    openSettings();
    auto *editor = pageAs<ui::ModeEditor>();
    ASSERT_NE(editor, nullptr);
    editor->askDelete();
    editor->deleteMode();
    EXPECT_NE(pageAs<ui::ModesTopic>(), nullptr);
    EXPECT_FALSE(f.stored(mode.id));
    drainEvents();
}

// The topics run account, dictation, modes, microphone, app. Up on the first topic and Down on the
// last one leave the topic as it is.
TEST_F(SettingsViewTest, ArrowKeysStepThroughTheTopicsWithoutWrapping)
{
    struct Case {
        SettingsTopic from;
        int key;
        SettingsTopic to;
    };
    const Case cases[] = {
        {SettingsTopic::account, Qt::Key_Up, SettingsTopic::account},
        {SettingsTopic::account, Qt::Key_Down, SettingsTopic::dictation},
        {SettingsTopic::dictation, Qt::Key_Up, SettingsTopic::account},
        {SettingsTopic::modes, Qt::Key_Down, SettingsTopic::microphone},
        {SettingsTopic::app, Qt::Key_Down, SettingsTopic::app},
        {SettingsTopic::app, Qt::Key_Up, SettingsTopic::microphone},
    };
    makeView();
    window.show();
    window.activateWindow();
    // Focus checks need an active window. runUntil runs the event loop until the condition holds
    // and reports whether it did.
    ASSERT_TRUE(runUntil([&] { return window.isActiveWindow(); }));
    openSettings();
    // The topic list gets focus only from a delayed call, which runs once 80 ms have passed on the
    // manual calls.
    f.calls.advance(std::chrono::milliseconds(80));
    QWidget *list = view->column()->topicList();
    ASSERT_TRUE(list->hasFocus());
    for (const Case &c : cases) {
        SCOPED_TRACE(ui::rawValue(c.from).toStdString() + " " + std::to_string(c.key));
        f.state.setSettingsTopic(c.from);
        window.keys.clear();
        QTest::keyClick(list, Qt::Key(c.key));
        EXPECT_EQ(f.state.settingsTopic(), c.to);
        // An empty `keys` list means the topic list consumed the arrow instead of passing it on.
        EXPECT_TRUE(window.keys.isEmpty()) << "the arrow went on to the panel";
        EXPECT_TRUE(list->hasFocus());
    }
}

// Up from modes selects dictation and also ends the editing of the mode.
TEST_F(SettingsViewTest, AnArrowKeyClosesAnOpenEditor)
{
    const CustomMode mode = f.addMode(QStringLiteral("Письмо"), QStringLiteral("Вежливо"));
    makeView();
    f.state.setSettingsTopic(SettingsTopic::modes);
    f.state.setEditingModeID(mode.id);
    openSettings();
    QTest::keyClick(view->column()->topicList(), Qt::Key_Up);
    EXPECT_EQ(f.state.settingsTopic(), SettingsTopic::dictation);
    EXPECT_EQ(f.state.editingModeID(), std::nullopt);
}

// The settings do not handle Escape, so it propagates to the window, which stands in for the
// panel.
TEST_F(SettingsViewTest, EscapeGoesOnToThePanel)
{
    makeView();
    openSettings();
    QTest::keyClick(view->column()->topicList(), Qt::Key_Escape);
    EXPECT_EQ(window.keys, QList<int>{Qt::Key_Escape});
}

// Escape in both the name field and the instruction field reaches the window and leaves the edited
// text as it was.
TEST_F(SettingsViewTest, EscapeInTheEditorsFieldsGoesOnToThePanel)
{
    const CustomMode mode = f.addMode(QStringLiteral("Письмо"), QStringLiteral("Вежливо"));
    makeView();
    f.state.setSettingsTopic(SettingsTopic::modes);
    f.state.setEditingModeID(mode.id);
    openSettings();
    auto *editor = pageAs<ui::ModeEditor>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor->nameField(), Qt::Key_Escape);
    QTest::keyClick(editor->instructionField()->editor(), Qt::Key_Escape);
    EXPECT_EQ(window.keys, (QList<int>{Qt::Key_Escape, Qt::Key_Escape}));
    EXPECT_EQ(editor->name(), QStringLiteral("Письмо"));
    EXPECT_EQ(editor->instruction(), QStringLiteral("Вежливо"));
}

// Row 2 is the modes topic, the one already selected. Clicking it still clears the edited mode and
// shows the list.
TEST_F(SettingsViewTest, SelectingTheCurrentTopicStillClosesTheEditor)
{
    const CustomMode mode = f.addMode(QStringLiteral("Письмо"), QStringLiteral("Вежливо"));
    makeView();
    f.state.setSettingsTopic(SettingsTopic::modes);
    f.state.setEditingModeID(mode.id);
    openSettings();
    view->column()->rows()[2]->click();
    EXPECT_EQ(f.state.editingModeID(), std::nullopt);
    EXPECT_EQ(f.state.settingsTopic(), SettingsTopic::modes);
    EXPECT_NE(pageAs<ui::ModesTopic>(), nullptr);
}

// Opening reports a changed trust through onTrustChange and then requests the keyboard. While the
// settings are shown, a timer reads the trust again every 1000 ms.
TEST_F(SettingsViewTest, OpeningPreparesEachTimeAndReadsTheTrustOnlyWhileShown)
{
    makeView();
    f.state.setSettingsTopic(SettingsTopic::microphone);
    EXPECT_FALSE(view->trustTimer().isActive());
    EXPECT_TRUE(f.notes.isEmpty());

    f.trusted = false;
    openSettings();
    EXPECT_EQ(f.state.settingsTopic(), SettingsTopic::microphone);
    // The untrusted state is noted as "trust 0", because the false value is formatted as a number.
    EXPECT_EQ(f.notes, (QStringList{QStringLiteral("trust 0"), QStringLiteral("requestKeyboard")}));
    EXPECT_TRUE(view->trustTimer().isActive());
    EXPECT_EQ(view->trustTimer().interval(), 1000);

    // Leaving the settings stops the trust timer and drops the page.
    f.state.setShowingSettings(false);
    EXPECT_FALSE(view->trustTimer().isActive());
    EXPECT_EQ(view->page(), nullptr);

    f.notes.clear();
    openSettings();
    // The trust is still false, so it is not reported again. Only the keyboard request repeats,
    // because opening prepares each time.
    EXPECT_EQ(f.notes, QStringList{QStringLiteral("requestKeyboard")});

    // The panel key hides the panel and leaves the settings asked for: nothing reads the trust until
    // they are on screen again, and coming back prepares nothing anew.
    window.hide();
    EXPECT_TRUE(f.state.showingSettings());
    EXPECT_FALSE(view->trustTimer().isActive());
    window.show();
    EXPECT_TRUE(view->trustTimer().isActive());
    EXPECT_EQ(f.notes, QStringList{QStringLiteral("requestKeyboard")});
}

// The view is hidden while openNewMode runs, as it is behind a dictation face.
TEST_F(SettingsViewTest, SettingsAskedForOffScreenArePreparedOnlyWhenTheyComeOnScreen)
{
    // "Новый режим…" in the header's mode menu during a dictation: the dictation face stays up and the
    // settings face is hidden until the dictation ends.
    makeView();
    window.activateWindow();
    ASSERT_TRUE(runUntil([&] { return window.isActiveWindow(); }));
    view->hide();
    // The focused widget is remembered to show that the new mode's hidden name field does not take
    // the keyboard.
    QWidget *const focused = QApplication::focusWidget();
    f.trusted = false;
    f.notes.clear();
    f.state.openNewMode(f.settings);
    const QUuid id = *f.state.editingModeID();
    // Advancing 80 ms lets any delayed focus call run while the view is still hidden.
    f.calls.advance(std::chrono::milliseconds(80));
    // Only the menu's own request for the keyboard (for the panel, not for a field in it).
    EXPECT_EQ(f.notes, QStringList{QStringLiteral("requestKeyboard")});
    EXPECT_EQ(view->page(), nullptr);
    EXPECT_FALSE(view->trustTimer().isActive());
    EXPECT_EQ(QApplication::focusWidget(), focused) << "a hidden field took the keyboard";

    f.notes.clear();
    view->show();
    // Coming on screen does the preparing that was put off: the trust note, the keyboard request
    // and the trust timer.
    EXPECT_EQ(f.notes, (QStringList{QStringLiteral("trust 0"), QStringLiteral("requestKeyboard")}));
    EXPECT_TRUE(view->trustTimer().isActive());
    auto *editor = pageAs<ui::ModeEditor>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->modeID(), id);
    // After the delayed call, the new mode's name field holds the focus.
    f.calls.advance(std::chrono::milliseconds(80));
    EXPECT_TRUE(editor->nameField()->hasFocus());
}

// A new empty mode that was never shown is deleted once the settings are left. A mode that has a
// name survives leaving and stays the edited one.
TEST_F(SettingsViewTest, ANewModeWhoseSettingsNeverCameOnScreenTakesNoSlot)
{
    const CustomMode kept = f.addMode(QStringLiteral("Письмо"), QString());
    makeView();
    view->hide();
    f.state.openNewMode(f.settings);
    // Two modes: the kept one plus the new empty one.
    ASSERT_EQ(f.settings.customModes().size(), 2);
    // A dictation that starts (or an action waiting behind an unsaved edit) leaves the settings.
    f.state.setShowingSettings(false);
    ASSERT_EQ(f.settings.customModes().size(), 1);
    EXPECT_EQ(f.settings.customModes()[0].id, kept.id);
    EXPECT_EQ(f.state.editingModeID(), std::nullopt);

    // A mode with something in it stays open for later.
    f.state.setEditingModeID(kept.id);
    // Showing and then leaving the settings with a named mode being edited keeps both the mode and
    // the editing ID.
    f.state.setShowingSettings(true);
    f.state.setShowingSettings(false);
    EXPECT_EQ(f.state.editingModeID(), kept.id);
    EXPECT_TRUE(f.stored(kept.id).has_value());
}

// The topic list gets the keyboard only after the 80 ms delayed call, not at the moment of
// opening.
TEST_F(SettingsViewTest, SignedInTheListTakesTheKeyboardUnlessAModeIsEdited)
{
    makeView();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(runUntil([&] { return window.isActiveWindow(); }));
    openSettings();
    EXPECT_FALSE(view->column()->topicList()->hasFocus());
    f.calls.advance(std::chrono::milliseconds(80));
    EXPECT_TRUE(view->column()->topicList()->hasFocus());
}

// While signed out, opening forces the account topic over the one asked for, and the topic list
// never gets focus.
TEST_F(SignedOutSettingsViewTest, SignedOutTheSettingsOpenOnTheAccountWithoutTheKeyboardInTheList)
{
    makeView();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(runUntil([&] { return window.isActiveWindow(); }));
    f.state.setSettingsTopic(SettingsTopic::dictation);
    openSettings();
    EXPECT_EQ(f.state.settingsTopic(), SettingsTopic::account);
    f.calls.advance(std::chrono::milliseconds(80));
    EXPECT_FALSE(view->column()->topicList()->hasFocus());
}

// While signed out, the new empty mode is deleted straight away, leaving one mode, and nothing is
// being edited.
TEST_F(SignedOutSettingsViewTest, ANewModeChosenWhileSignedOutTakesNoSlot)
{
    const CustomMode kept = f.addMode(QStringLiteral("Письмо"), QString());
    makeView();
    // The status menu's "Новый режим…": a new empty mode, then the settings open.
    f.state.openNewMode(f.settings);
    ASSERT_EQ(f.settings.customModes().size(), 1);
    EXPECT_EQ(f.state.settingsTopic(), SettingsTopic::account);
    EXPECT_EQ(f.state.editingModeID(), std::nullopt);
    EXPECT_EQ(f.settings.customModes()[0].id, kept.id);

    // A mode with something in it stays open for later.
    f.state.setShowingSettings(false);
    f.state.setSettingsTopic(SettingsTopic::modes);
    f.state.setEditingModeID(kept.id);
    openSettings();
    // The topic is forced to account again, but the editing ID of a mode that has a name is kept.
    EXPECT_EQ(f.state.settingsTopic(), SettingsTopic::account);
    EXPECT_EQ(f.state.editingModeID(), kept.id);
    EXPECT_TRUE(f.stored(kept.id).has_value());
}

// The click before setOnQuit counts nothing. Only the click after it reaches the handler, so the
// count is one, and the row is enabled either way.
TEST_F(SettingsViewTest, TheQuitRowCallsTheInstalledQuit)
{
    makeView();
    openSettings();
    int quits = 0;
    view->column()->quitRow()->click();
    view->setOnQuit([&] { ++quits; });
    view->column()->quitRow()->click();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(view->column()->quitRow()->isEnabled());
    EXPECT_EQ(view->column()->quitRow()->title(), QStringLiteral("Выйти из Quorvel"));
}

// The back button only hides the settings. Reopening them shows the same mode's editor again.
TEST_F(SettingsViewTest, TheBackButtonLeavesTheSettingsAndKeepsTopicAndMode)
{
    const CustomMode mode = f.addMode(QStringLiteral("Письмо"), QStringLiteral("Вежливо"));
    makeView();
    f.state.setSettingsTopic(SettingsTopic::modes);
    f.state.setEditingModeID(mode.id);
    openSettings();
    view->column()->backButton()->click();
    EXPECT_FALSE(f.state.showingSettings());
    EXPECT_EQ(f.state.settingsTopic(), SettingsTopic::modes);
    EXPECT_EQ(f.state.editingModeID(), mode.id);
    openSettings();
    EXPECT_NE(pageAs<ui::ModeEditor>(), nullptr);
}

// Rows follow allSettingsTopics in order. Microphone is index 3, and only that row reports the
// selected state.
TEST_F(SettingsViewTest, TheCurrentTopicsRowIsSelectedForAssistiveTechnologies)
{
    makeView();
    f.state.setSettingsTopic(SettingsTopic::microphone);
    const auto &rows = view->column()->rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(rows[i]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(QAccessible::Name), ui::title(ui::allSettingsTopics[size_t(i)]));
        EXPECT_EQ(bool(row->state().selected), i == 3);
    }
}

// `dimText` is the text colour with its alpha scaled by 0.82. A selected row uses the text colour
// for both icon and title. A row that is neither selected nor quiet has a secondary icon and a dim
// title whether hovered or not. A quiet row shows text-coloured icons only on hover, and its title
// is dim on hover and secondary otherwise.
TEST(ColumnRow, ColoursFollowTheRowsState)
{
    using ui::ColumnRow;
    ThemeColor dimText = Theme::text;
    dimText.alpha *= 0.82;
    struct Case {
        bool selected, quiet, hover;
        ThemeColor icon, title;
    };
    const Case cases[] = {
        {true, false, false, Theme::text, Theme::text},           {false, false, false, Theme::secondary, dimText},
        {false, false, true, Theme::secondary, dimText},          {false, true, true, Theme::text, dimText},
        {false, true, false, Theme::secondary, Theme::secondary},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ColumnRow::iconColour(c.selected, c.quiet, c.hover), c.icon);
        EXPECT_EQ(ColumnRow::titleColour(c.selected, c.quiet, c.hover), c.title);
    }
    // With the first argument true, the fill is the selected fill even with the third argument
    // true. With it false, the third argument picks between the hover fill and a fully transparent
    // colour.
    EXPECT_EQ(ColumnRow::fillColour(true, false, true), Theme::selectedFill);
    EXPECT_EQ(ColumnRow::fillColour(false, true, true), Theme::hoverFill);
    EXPECT_EQ(ColumnRow::fillColour(false, true, false).alpha, 0);
}

} // namespace
