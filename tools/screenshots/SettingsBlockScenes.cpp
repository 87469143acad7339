/*
 * Screenshot scenes of the settings building blocks: a scrolling page of sections, the instruction
 * field on its own, and the blocks laid out at full height. settingsPage builds a fresh page for
 * each scene and returns, in Page, the widgets the scenes must reach. Each scene shows its page
 * through Stage and alternates real input with captures, so every picture depends on all the
 * inputs before it. settingsBlockScenes lists the three scenes, two of which also run at scale 2.
 */
#include "Scene.h"
#include "SceneSupport.h"
#include "Stage.h"

#include "ui/controls/FloatingPanel.h"
#include "ui/controls/Keycap.h"
#include "ui/controls/PillButton.h"
#include "ui/controls/SettingsMenuButton.h"
#include "ui/kit/Fonts.h"
#include "ui/settings/InstructionField.h"
#include "ui/settings/ModeKey.h"
#include "ui/settings/SettingsNote.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/TopicScroll.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel::screenshots {
namespace {

using namespace std::chrono_literals;
using namespace quorvel::ui;

// Handles into one built page: the scroll that holds every block, plus the name and instruction
// fields the scenes click and type into.
struct Page {
    TopicScroll *scroll = nullptr;
    QLineEdit *name = nullptr;
    InstructionField *instruction = nullptr;
};

// A settings page as the settings build theirs: blocks with and without titles, rows, notes, mode
// keys, a name field and the instruction field, long enough to scroll.
Page settingsPage()
{
    Page page;
    page.scroll = new TopicScroll;
    auto *keys = new SettingsSection(QStringLiteral("Горячие клавиши"), false);
    keys->addContent(new SettingsRow(QStringLiteral("Диктовка"), new Keycap(QStringLiteral("Alt+R"))));
    keys->addContent(new SettingsRow(QStringLiteral("Кнопка мыши"),
                                     new SettingsMenuButton(QStringLiteral("Нет"), false, &microphoneMenu)));
    // The second menu button built on the page; the blocks scene finds it by that position to
    // picture a disabled menu under the pointer.
    auto *disabledMenu = new SettingsMenuButton(QStringLiteral("Средняя"), false, &microphoneMenu);
    disabledMenu->setEnabled(false);
    keys->addContent(new SettingsRow(QStringLiteral("Недоступно"), disabledMenu));
    keys->addContent(new SettingsNote(QStringLiteral("Короткое нажатие открывает окошко, удержание — быстрая "
                                                     "диктовка прямо в программу."),
                                      false));
    page.scroll->addBlock(keys);

    auto *modes = new SettingsSection(QStringLiteral("Режимы"), false);
    // Each pair gives a row title, as UTF-8, and the digit its mode key shows.
    for (const auto &[digit, title] :
         {std::pair{"1", "Как есть"}, std::pair{"2", "Чистка"}, std::pair{"3", "Для ИИ"}}) {
        modes->addContent(new SettingsRow(QString::fromUtf8(title), new ModeKey(QString::fromLatin1(digit))));
    }
    modes->addContent(new SettingsRow(QStringLiteral("Отмена"), new ModeKey(QStringLiteral("Esc"))));
    page.scroll->addBlock(modes);

    auto *mic = new SettingsSection(QStringLiteral("Микрофон"), false);
    auto *micMenu = new SettingsMenuButton(QStringLiteral("Встроенный микрофон"), true, &microphoneMenu);
    mic->addContent(micMenu);
    mic->addContent(new SettingsNote(QStringLiteral("Не удалось открыть микрофон: устройство занято."), true));
    page.scroll->addBlock(mic);

    // A block without a title, holding the name field, the instruction field and a row of buttons
    // that is given as a layout rather than a widget.
    auto *mode = new SettingsSection(std::nullopt, true);
    page.name = new QLineEdit;
    page.name->setPlaceholderText(QStringLiteral("Название"));
    page.name->setFont(uiFont(13));
    mode->addContent(page.name);
    page.instruction = new InstructionField(false);
    mode->addContent(page.instruction);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new ModeKey(QStringLiteral("5")));
    buttons->addWidget(new PillButton(QStringLiteral("Проверить"), QStringLiteral("wand.and.stars"), false, 26));
    buttons->addWidget(new PillButton(QStringLiteral("Удалить"), QStringLiteral("trash"), false, 26));
    buttons->addStretch();
    mode->addContent(buttons);
    page.scroll->addBlock(mode);
    return page;
}

QCoro::Task<void> topicScroll(Stage &stage)
{
    Page page = settingsPage();
    auto *panel = new FloatingPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page.scroll);
    panel->resize(420, 380);
    panel->move(40, 40);
    // The panel shows without taking the keyboard; it takes it when asked, as the settings ask.
    co_await stage.showWindow(panel, false);
    panel->takeKeyboard();
    co_await stage.settle();
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-topic-scroll-top"));
    // Three wheel steps give a partly scrolled page; twenty more then reach its end.
    co_await stage.wheel(page.scroll, 3);
    co_await stage.capture(QStringLiteral("settings-topic-scroll-scrolled"));
    co_await stage.wheel(page.scroll, 20);
    co_await stage.capture(QStringLiteral("settings-topic-scroll-end"));
    // Typing into the fields with the page scrolled: the text must show alone, the placeholder gone.
    co_await stage.click(page.name);
    co_await stage.type(QStringLiteral("Письмо коллеге"));
    // Tab moves the keyboard from the name field on to the instruction field, so the second text
    // goes there.
    co_await stage.key(QStringLiteral("Tab"));
    co_await stage.type(QStringLiteral("Перепиши как вежливое письмо, на «вы». "));
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-topic-scroll-typed"));
    co_await stage.wheel(page.scroll, -2);
    co_await stage.capture(QStringLiteral("settings-topic-scroll-scrolled-back"));
    // The panel is shrunk and then enlarged with the page still scrolled, and each size is
    // captured after the layout follows it.
    co_await stage.resizeWindow(panel, QSize(380, 300));
    co_await stage.capture(QStringLiteral("settings-topic-scroll-resized"));
    co_await stage.resizeWindow(panel, QSize(560, 520));
    co_await stage.capture(QStringLiteral("settings-topic-scroll-resized-larger"));
}

QCoro::Task<void> instructionField(Stage &stage)
{
    auto *content = new QWidget;
    // The content has a fixed size, so the field's growth is measured against 200 px of height.
    content->setFixedSize(420, 200);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // The keyboard rests on a 1-px anchor, so the field is shown empty without the focus until clicked.
    auto *anchor = new QWidget;
    anchor->setFixedSize(1, 1);
    anchor->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(anchor);
    auto *field = new InstructionField(false);
    column->addWidget(field);
    co_await stage.show(content);
    anchor->setFocus(Qt::OtherFocusReason);
    co_await stage.parkPointer();
    // Checked before any click: an empty field that took the focus on its own would make the empty
    // picture show the focused state.
    if (field->editor()->hasFocus())
        stage.fail(QStringLiteral("the empty instruction field has the keyboard"));
    co_await stage.capture(QStringLiteral("settings-instruction-field-empty"));
    co_await stage.click(field);
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-instruction-field-focused"));
    co_await stage.type(QStringLiteral("Перепиши как короткое вежливое письмо коллеге, на «вы», без лишних слов. "
                                       "Сохрани \"кавычки\" и смысл."));
    co_await stage.capture(QStringLiteral("settings-instruction-field-typed"));
    // Three line breaks followed by more text make the field taller than one line, for the grown
    // picture.
    for (int i = 0; i < 3; ++i)
        co_await stage.key(QStringLiteral("Return"));
    co_await stage.type(QStringLiteral("Пиши на том же языке, что и надиктовано. Пиши на том же языке."));
    co_await stage.capture(QStringLiteral("settings-instruction-field-grown"));
    // A narrower page wraps more lines: the field grows with them.
    content->setFixedWidth(260);
    // The wait gives the narrower width time to rewrap the text and resize the field before the
    // capture.
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("settings-instruction-field-narrow"));
    // Eight more breaks and a last line make the text taller than the fixed 200-px page, for the
    // picture of the field scrolling.
    for (int i = 0; i < 8; ++i)
        co_await stage.key(QStringLiteral("Return"));
    co_await stage.type(QStringLiteral("Последняя строка."));
    co_await stage.capture(QStringLiteral("settings-instruction-field-scrolling"));
}

QCoro::Task<void> blocks(Stage &stage)
{
    Page page = settingsPage();
    page.scroll->setFixedSize(420, 640);
    co_await stage.show(page.scroll, 0);
    co_await stage.parkPointer();
    co_await stage.capture(QStringLiteral("settings-blocks"));
    // Index 1 is the second menu button found on the page, the disabled one built in settingsPage;
    // a menu button added before it there would move this hover to another button.
    co_await stage.hover(page.scroll->content()->findChildren<SettingsMenuButton *>().at(1));
    co_await stage.capture(QStringLiteral("settings-blocks-disabled-menu-hover"));
}

} // namespace

// The topic scroll and the instruction field also run at scale 2; blocks runs only at scale 1.
QList<Scene> settingsBlockScenes()
{
    return {
        {QStringLiteral("settings-topic-scroll"), true, &topicScroll},
        {QStringLiteral("settings-blocks"), false, &blocks},
        // Last of all: see Scenes.cpp.
        {QStringLiteral("settings-instruction-field"), true, &instructionField},
    };
}

} // namespace quorvel::screenshots
