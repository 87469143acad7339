/*
 * Exercises the modes settings page through a fixture that owns the settings, a controller and the
 * panel state. Each test adds modes to the fixture, builds a ModesTopic over the fixture's
 * controller and state, then clicks its rows and buttons, opens row menus, calls accessibility
 * actions or sends synthetic drag events. It then checks the stored order through the fixture's
 * names. The page follows the settings after it is built, so a mode added later shows up as a row
 * and a changed quick key relabels the rows. Drag tests mark the dragged mode with setDragging
 * before sending any enter event.
 */
#include "SettingsFixture.h"

#include "ui/controls/MenuItems.h"
#include "ui/controls/PillButton.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/ClampedText.h"
#include "ui/settings/CustomModeRow.h"
#include "ui/settings/CustomModeRowAccessible.h"
#include "ui/settings/ModeKey.h"
#include "ui/settings/ModesTopic.h"
#include "ui/settings/SettingsNote.h"

#include <QAccessible>
#include <QAction>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using quorvel::ui::CustomModeRow;
using quorvel::ui::ModesTopic;

namespace {

// Holds one fixture, the ids of the modes makeModes added (in order), and the page. The page
// exists only after makeModes or a test builds it, so every helper that walks page->rows() needs
// one of those first.
class ModesTopicTest : public ::testing::Test {
protected:
    // Modes named A, B, C, D (as many as asked), and the page over them.
    void makeModes(int count)
    {
        for (int i = 0; i < count; ++i)
            ids << f.addMode(QString(QChar(u'A' + i)), QStringLiteral("Инструкция")).id;
        // Replaces any earlier page; built after the modes, so its rows start in insertion order.
        page = std::make_unique<ModesTopic>(*f.controller, f.state);
    }

    // Joins the stored mode names in settings order, so modes A, B, C read as "ABC"; tests compare
    // this, not the order of the page's rows.
    QString order() const { return f.names().join(QString()); }

    // A drag enters the row that now shows `name`, as the rows do while the pointer crosses them.
    bool enterRow(const QString &name, const QMimeData &data)
    {
        // Rows are found by the name they show now, not by index, because an accepted enter
        // reorders the rows and moves a name to another row.
        for (CustomModeRow *row : page->rows())
            if (row->mode().name == name) {
                // Offers both move and copy, as a real drag would; only an accepted move counts as
                // taking the drag.
                QDragEnterEvent event(QPoint(5, 5), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
                                      Qt::NoModifier);
                QCoreApplication::sendEvent(row, &event);
                return event.isAccepted() && event.dropAction() == Qt::MoveAction;
            }
        // Reached only when no row shows that name; it fails the test without aborting it.
        ADD_FAILURE() << "no row " << name.toStdString();
        return false;
    }

    // Unlike enterRow, a missing row returns false without a failure, and any accepted drop counts
    // whatever action the row chose.
    bool releaseOver(const QString &name, const QMimeData &data)
    {
        for (CustomModeRow *row : page->rows())
            if (row->mode().name == name) {
                QDropEvent event(QPointF(5, 5), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(row, &event);
                return event.isAccepted();
            }
        return false;
    }

    // First row now showing the name, or null; callers that dereference the result assume the name
    // exists.
    CustomModeRow *row(const QString &name) const
    {
        for (CustomModeRow *row : page->rows())
            if (row->mode().name == name)
                return row;
        return nullptr;
    }

    SettingsFixture f;
    QList<QUuid> ids;
    std::unique_ptr<ModesTopic> page;
};

TEST_F(ModesTopicTest, TheCustomSectionFollowsTheNumberOfModes)
{
    struct Case {
        int modes;
        bool button;
        bool limit;
        bool intro;
        bool order;
    };
    // Per case: the mode count, then whether the new-mode button, the limit note, the intro note
    // and the order note show. With zero modes only the button and intro show, one mode drops the
    // intro, the order note appears from two modes on, and five modes swap the button for the
    // limit note.
    const Case cases[] = {{0, true, false, true, false},
                          {1, true, false, false, false},
                          {2, true, false, false, true},
                          {4, true, false, false, true},
                          {5, false, true, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modes);
        // A fresh fixture per case, so modes from one case never reach the next.
        SettingsFixture local;
        for (int i = 0; i < c.modes; ++i)
            local.addMode(QStringLiteral("Режим"), QString());
        ModesTopic topic(*local.controller, local.state);
        EXPECT_EQ(topic.rows().size(), c.modes);
        // isVisibleTo the topic checks visibility relative to the topic, so it works without
        // showing it.
        EXPECT_EQ(topic.newModeButton()->isVisibleTo(&topic), c.button);
        EXPECT_EQ(topic.limitNote()->isVisibleTo(&topic), c.limit);
        EXPECT_EQ(topic.introNote()->isVisibleTo(&topic), c.intro);
        EXPECT_EQ(topic.orderNote()->isVisibleTo(&topic), c.order);
    }
}

TEST_F(ModesTopicTest, TheListStaysPutWhenTheFifthModeTakesTheButtonsPlace)
{
    makeModes(4);
    // The page is shown at the default column width and laid out before measuring, so mapTo
    // reports real geometry.
    page->resize(451, 600);
    page->show();
    drainEvents();
    // Top of the first row while the new-mode button still shows.
    const int top = page->rows().first()->mapTo(page.get(), QPoint(0, 0)).y();
    f.addMode(QStringLiteral("E"), QStringLiteral("Инструкция"));
    drainEvents();
    ASSERT_TRUE(page->limitNote()->isVisibleTo(page.get()));
    // The limit note taking the button's place must not shift the list, so the first row keeps the
    // same y.
    EXPECT_EQ(page->rows().first()->mapTo(page.get(), QPoint(0, 0)).y(), top);
}

TEST_F(ModesTopicTest, KeysFollowPositionsAndTheQuickKey)
{
    // Set before the page is built, so its first labels already use the option modifier.
    f.settings.setQuickHotKey({HotKey::keyCodeR, HotKey::optionMask});
    makeModes(2);
    // Expected label for digit key n, counted from 1, with the given modifiers, taken from the
    // HotKey digit table.
    auto label = [](int digit, quint32 modifiers) {
        return HotKey{HotKey::digitKeyCodes[size_t(digit - 1)], modifiers}.displayString();
    };
    // Four built-in modes take digits 1 to 4, so custom modes continue from 5: A gets 5 and B gets
    // 6.
    ASSERT_EQ(page->builtInKeys().size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page->builtInKeys()[i]->label(), label(i + 1, HotKey::optionMask));
    EXPECT_EQ(row(QStringLiteral("A"))->key(), label(5, HotKey::optionMask));
    EXPECT_EQ(row(QStringLiteral("B"))->key(), label(6, HotKey::optionMask));

    const quint32 controlShift = HotKey::controlMask | HotKey::shiftMask;
    // Only the modifiers change, after the page exists; both the built-in keys and the custom rows
    // must be relabelled without a rebuild.
    f.settings.setQuickHotKey({HotKey::keyCodeR, controlShift});
    EXPECT_EQ(page->builtInKeys()[0]->label(), label(1, controlShift));
    EXPECT_EQ(row(QStringLiteral("B"))->key(), label(6, controlShift));
}

TEST_F(ModesTopicTest, RowsNameModesWithoutANameAndWithoutAnInstruction)
{
    // One mode with an empty name and instruction, one with only whitespace in both, so whitespace
    // counts as blank too.
    f.addMode(QString(), QString());
    f.addMode(QStringLiteral("   "), QStringLiteral(" \n"));
    page = std::make_unique<ModesTopic>(*f.controller, f.state);
    ASSERT_EQ(page->rows().size(), 2);
    // What a row draws its texts in.
    auto shown = [](QLabel *label) { return label->palette().color(label->foregroundRole()); };
    struct Expected {
        QString name;
        QColor nameColour;
        QString instruction;
    };
    // Both rows show the placeholder name and instruction, but only the empty name is drawn in the
    // secondary colour; the whitespace-only name keeps the text colour.
    const Expected expected[] = {
        {QStringLiteral("Без названия"), ui::toQColor(Theme::secondary), QStringLiteral("Инструкции пока нет")},
        {QStringLiteral("Без названия"), ui::toQColor(Theme::text), QStringLiteral("Инструкции пока нет")},
    };
    for (qsizetype i = 0; i < 2; ++i) {
        CustomModeRow *r = page->rows()[i];
        EXPECT_EQ(r->accessibleName(), expected[i].name);
        EXPECT_EQ(r->nameView()->text(), expected[i].name);
        EXPECT_EQ(shown(r->nameView()), expected[i].nameColour);
        EXPECT_EQ(r->instructionView()->fullText(), expected[i].instruction);
        // The instruction is drawn in the secondary colour in both rows.
        EXPECT_EQ(shown(r->instructionView()), ui::toQColor(Theme::secondary));
    }
}

TEST_F(ModesTopicTest, NewModeAndOpenSetTheEditedMode)
{
    makeModes(1);
    // Clicking a row opens that mode for editing.
    page->rows()[0]->click();
    EXPECT_EQ(f.state.editingModeID(), ids[0]);

    // The button appends a mode with an empty name and opens it.
    page->newModeButton()->click();
    ASSERT_EQ(f.settings.customModes().size(), 2);
    EXPECT_EQ(f.state.editingModeID(), f.settings.customModes()[1].id);
    EXPECT_TRUE(f.settings.customModes()[1].name.isEmpty());
}

TEST_F(ModesTopicTest, AddingAtTheLimitOpensNothing)
{
    makeModes(5);
    // A mode is being edited before the attempt; adding at five modes must create nothing and also
    // clear the edited id.
    f.state.setEditingModeID(ids[0]);
    page->addMode();
    EXPECT_EQ(f.settings.customModes().size(), 5);
    EXPECT_EQ(f.state.editingModeID(), std::nullopt);
}

TEST_F(ModesTopicTest, DraggingReordersAsThePointerEntersRows)
{
    struct Case {
        const char *dragged;
        QStringList entered;
        QString order;
    };
    // Each case gives the dragged mode, the rows entered in turn and the stored order afterwards,
    // starting from ABCD. Entering a row moves the dragged mode into that row's place, so A over C
    // gives BCAD, and entering its own row changes nothing. A over D then over A ends at BCDA,
    // because the row showing A is by then last and is A's own.
    const Case cases[] = {
        {"A", {QStringLiteral("C")}, QStringLiteral("BCAD")},
        {"D", {QStringLiteral("B")}, QStringLiteral("ADBC")},
        {"B", {QStringLiteral("B")}, QStringLiteral("ABCD")},
        {"A", {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}, QStringLiteral("BCDA")},
        {"D", {QStringLiteral("A")}, QStringLiteral("DABC")},
        {"A", {QStringLiteral("D"), QStringLiteral("A")}, QStringLiteral("BCDA")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order.toStdString());
        SettingsFixture local;
        QList<CustomMode> modes;
        for (const char *name : {"A", "B", "C", "D"})
            modes << local.addMode(QString::fromLatin1(name), QString());
        ModesTopic topic(*local.controller, local.state);
        // Found by name, so the id is that of the mode the case drags.
        QUuid dragged;
        for (const CustomMode &mode : modes)
            if (mode.name == QString::fromLatin1(c.dragged))
                dragged = mode.id;
        topic.setDragging(dragged);
        // The rows' own drag payload for that id, unlike the foreign payloads of the later test.
        std::unique_ptr<QMimeData> payload(CustomModeRow::dragPayload(dragged));
        // Rows are scanned again for each entered name, because every accepted enter reorders
        // them.
        for (const QString &name : c.entered)
            for (CustomModeRow *row : topic.rows())
                if (row->mode().name == name) {
                    QDragEnterEvent event(QPoint(5, 5), Qt::MoveAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(row, &event);
                    EXPECT_TRUE(event.isAccepted());
                    EXPECT_EQ(event.dropAction(), Qt::MoveAction);
                    // Stops after sending, since the row list may have been reordered under the
                    // loop.
                    break;
                }
        EXPECT_EQ(local.names().join(QString()), c.order);
        // The dragged mode's row is marked wherever it went, and the keys follow the new order.
        for (qsizetype i = 0; i < topic.rows().size(); ++i) {
            EXPECT_EQ(topic.rows()[i]->isDragging(), topic.rows()[i]->mode().id == dragged);
            // Whole modes are compared, so row i shows exactly the mode stored at position i after
            // the moves.
            EXPECT_EQ(topic.rows()[i]->mode(), local.settings.customModes()[i]);
        }
    }
}

TEST_F(ModesTopicTest, ReleasingOverARowEndsTheDrag)
{
    // A starts first; entering B moves A into B's place, giving BAC, and the drop over B ends the
    // drag.
    makeModes(3);
    page->setDragging(ids[0]);
    std::unique_ptr<QMimeData> payload(CustomModeRow::dragPayload(ids[0]));
    EXPECT_TRUE(enterRow(QStringLiteral("B"), *payload));
    EXPECT_TRUE(releaseOver(QStringLiteral("B"), *payload));
    // The drop clears the page's drag mark and the mark of every row.
    EXPECT_EQ(page->dragging(), std::nullopt);
    EXPECT_EQ(order(), QStringLiteral("BAC"));
    for (CustomModeRow *row : page->rows())
        EXPECT_FALSE(row->isDragging());
}

TEST_F(ModesTopicTest, AForeignDragIsNeverTakenAsAMove)
{
    makeModes(3);
    QMimeData plainText;
    // Plain text holding the first mode's id in upper case and without braces.
    plainText.setText(ids[0].toString(QUuid::WithoutBraces).toUpper());
    QMimeData otherProcess;
    otherProcess.setText(plainText.text());
    // Also carries the rows' own MIME type, with the id after a "1 " prefix; even this must not
    // count as a drag from this page.
    otherProcess.setData(CustomModeRow::ownMimeType(), QByteArray("1 ") + plainText.text().toLatin1());

    for (const QMimeData *data : {&plainText, &otherProcess}) {
        // Even while one of our own rows is marked as dragged, another program's text moves nothing.
        page->setDragging(ids[0]);
        for (const QString &name : {QStringLiteral("B"), QStringLiteral("C")}) {
            QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(row(name), &enter);
            // Accepting as copy or ignoring the event is allowed; only an accepted move fails the
            // check.
            EXPECT_FALSE(enter.isAccepted() && enter.dropAction() == Qt::MoveAction);
            QDropEvent drop(QPointF(5, 5), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(row(name), &drop);
            EXPECT_FALSE(drop.isAccepted() && drop.dropAction() == Qt::MoveAction);
        }
        // Checked after both rows for each payload, so neither the enters nor the drops reordered
        // anything.
        EXPECT_EQ(order(), QStringLiteral("ABC"));
    }
}

TEST_F(ModesTopicTest, TheContextMenuMovesOnePlaceAndIsOffAtTheEnds)
{
    struct Case {
        const char *row;
        const char *item;
        QString order;
    };
    // Each case gives the row, the menu item chosen and the expected order from ABCD. Moving B
    // down and moving C up both give ACBD; A up and D down are the ends, where the order stays
    // ABCD.
    const Case cases[] = {
        {"B", "Ниже", QStringLiteral("ACBD")},
        {"C", "Выше", QStringLiteral("ACBD")},
        {"A", "Выше", QStringLiteral("ABCD")},
        {"D", "Ниже", QStringLiteral("ABCD")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order.toStdString() + " " + c.row + " " + c.item);
        SettingsFixture local;
        for (const char *name : {"A", "B", "C", "D"})
            local.addMode(QString::fromLatin1(name), QString());
        ModesTopic topic(*local.controller, local.state);
        CustomModeRow *target = nullptr;
        for (CustomModeRow *r : topic.rows())
            if (r->mode().name == QString::fromLatin1(c.row))
                target = r;
        ASSERT_NE(target, nullptr);
        std::unique_ptr<QMenu> menu(target->makeContextMenu());
        QStringList titles;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            titles << ui::menuItemTitle(action);
            if (ui::menuItemTitle(action) == QString::fromUtf8(c.item))
                chosen = action;
        }
        // The menu lists its three items in this order for every row, the end rows included.
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Открыть"), QStringLiteral("Выше"), QStringLiteral("Ниже")}));
        ASSERT_NE(chosen, nullptr);
        // A case whose expected order equals the start is an end case, so its item must be
        // disabled; the item must be enabled in every other case.
        const bool atEnd = local.names().join(QString()) == c.order;
        EXPECT_EQ(chosen->isEnabled(), !atEnd);
        // Only enabled items are triggered, so an end case checks that the order stays put without
        // firing anything.
        if (chosen->isEnabled())
            chosen->trigger();
        EXPECT_EQ(local.names().join(QString()), c.order);
    }
}

TEST_F(ModesTopicTest, AccessibilityActionsMoveOnePlaceAndNothingPastTheEnds)
{
    struct Case {
        const char *row;
        QString action;
        QString order;
    };
    const Case cases[] = {
        {"B", QStringLiteral("Ниже"), QStringLiteral("ACBD")},
        {"C", QStringLiteral("Выше"), QStringLiteral("ACBD")},
        {"A", QStringLiteral("Выше"), QStringLiteral("ABCD")},
        {"D", QStringLiteral("Ниже"), QStringLiteral("ABCD")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order.toStdString());
        SettingsFixture local;
        for (const char *name : {"A", "B", "C", "D"})
            local.addMode(QString::fromLatin1(name), QString());
        ModesTopic topic(*local.controller, local.state);
        CustomModeRow *target = nullptr;
        for (CustomModeRow *r : topic.rows())
            if (r->mode().name == QString::fromLatin1(c.row))
                target = r;
        ASSERT_NE(target, nullptr);
        // Goes through Qt's accessibility layer, as assistive tools do, not through the row's own
        // methods.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(target);
        ASSERT_NE(accessible, nullptr);
        QAccessibleActionInterface *actions = accessible->actionInterface();
        ASSERT_NE(actions, nullptr);
        // The action is listed even at the ends; invoking it there must leave the order unchanged.
        EXPECT_TRUE(actions->actionNames().contains(c.action));
        actions->doAction(c.action);
        EXPECT_EQ(local.names().join(QString()), c.order);
    }
}

} // namespace
