/*
 * Renders galleries of the UI controls into PNG files in the build tree, at twice the pixels, so
 * their states can be compared by eye. Most tests fill a Sheet, a grid with a caption column and
 * one row of widgets per call to line. They then call showAndSettle so the window is exposed and
 * pending events have run, and pass the sheet to save. The helpers pill, hovered and disabled each
 * return the widget they put in a state, so calls can nest straight inside a line call. The menu
 * and panel tests save a QMenu and a FloatingPanel directly. The panel test also checks the height
 * of an instruction field holding fourteen lines of text.
 */
#include "support/EventLoop.h"
#include "ui/controls/CapsuleMenuButton.h"
#include "ui/controls/CopyButton.h"
#include "ui/controls/ErrorBanner.h"
#include "ui/controls/FloatingPanel.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/Keycap.h"
#include "ui/controls/MenuItems.h"
#include "ui/controls/PillButton.h"
#include "ui/controls/SettingsMenuButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/InstructionField.h"
#include "ui/settings/ModeKey.h"
#include "ui/settings/SettingsNote.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/TopicScroll.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// Sends a synthetic HoverEnter at local point (2, 2), with an old position of (-1, -1) outside the
// widget, so the widget shows its hover look without a real pointer over it.
void hover(QWidget *widget)
{
    QHoverEvent event(QEvent::HoverEnter, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), QPointF(-1, -1));
    QCoreApplication::sendEvent(widget, &event);
}

// Saves the widget as drawn, at twice the pixels so that details show, in the build tree.
void save(QWidget *widget, const QString &name)
{
    // mkpath creates any missing parent directories and also succeeds when the directory already
    // exists, so every test can call save.
    QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
    const QString path = QStringLiteral(QUORVEL_SCREENSHOT_DIR "/%1.png").arg(name);
    // The image has twice the widget's pixels, and a device pixel ratio of 2 lets the widget paint
    // in its own logical coordinates. For example, a 300 x 200 widget fills a 600 x 400 image.
    QImage image(widget->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // render is called without DrawWindowBackground, so the widget's own background is not
    // painted; filling the image first gives every shot the same dark background.
    image.fill(toQColor(Theme::nsBackground));
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // On failure the message names the path that could not be written; the assertion leaves save,
    // not the calling test.
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

// A dark sheet with one labelled line per state.
class Sheet : public QWidget {
public:
    // Sets the same dark Window colour as save so the sheet looks alike on screen; the margins and
    // spacing set the gaps between captions and rows.
    Sheet()
    {
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(20, 16, 20, 16);
        m_grid->setHorizontalSpacing(14);
        m_grid->setVerticalSpacing(10);
        setAutoFillBackground(true);
        QPalette background = palette();
        background.setColor(QPalette::Window, toQColor(Theme::nsBackground));
        setPalette(background);
    }

    // Appends a row below the rows already in the grid: a caption in secondary colour in column 0,
    // and the given widgets side by side in column 1. The widgets pass into the sheet's layout, so
    // the sheet owns and deletes the widgets the tests create with new.
    template <class... Widgets> void line(const QString &caption, Widgets *...widgets)
    {
        const int row = m_grid->rowCount();
        auto *label = new QLabel(caption);
        label->setFont(uiFont(11));
        QPalette secondary = label->palette();
        secondary.setColor(QPalette::WindowText, toQColor(Theme::secondary));
        label->setPalette(secondary);
        m_grid->addWidget(label, row, 0);
        auto *cells = new QHBoxLayout;
        cells->setSpacing(10);
        (cells->addWidget(widgets, 0, Qt::AlignVCenter), ...);
        cells->addStretch();
        m_grid->addLayout(cells, row, 1);
    }

    // adjustSize fits the sheet to its layout before it is shown. Waiting for exposure and then
    // draining events lets layout and paint events run, so save captures the settled look.
    void showAndSettle()
    {
        adjustSize();
        show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this));
        test::drainEvents();
    }

private:
    QGridLayout *m_grid;
};

// Builds a PillButton from the given title, optional symbol, highlight flag and height. The
// enabled state is set before hover is applied, so a disabled pill can be shown while hovered.
PillButton *pill(const QString &title, std::optional<QString> symbol, bool highlighted, int height, bool enabled,
                 bool hovered)
{
    auto *button = new PillButton(title, std::move(symbol), highlighted, height);
    button->setEnabled(enabled);
    if (hovered)
        hover(button);
    return button;
}

// Returns the widget it hovered so it can be nested, as in disabled(hovered(...)).
template <class Widget> Widget *hovered(Widget *widget)
{
    hover(widget);
    return widget;
}

template <class Widget> Widget *disabled(Widget *widget)
{
    widget->setEnabled(false);
    return widget;
}

TEST(Screenshots, Buttons)
{
    Sheet sheet;
    // Five title-only pills at height 28: plain, hovered, highlighted, disabled, and highlighted
    // while disabled and hovered.
    sheet.line("pill", pill("Войти", std::nullopt, false, 28, true, false),
               pill("Войти", std::nullopt, false, 28, true, true), pill("Войти", std::nullopt, true, 28, true, false),
               pill("Войти", std::nullopt, false, 28, false, false),
               pill("Войти", std::nullopt, true, 28, false, true));
    // Pills with symbols: the height 26 and 28 and the enabled and hovered flags vary by item, so
    // one row shows several combinations.
    sheet.line("pill with symbol", pill("Удалить", QStringLiteral("trash"), false, 26, true, false),
               pill("Проверить", QStringLiteral("wand.and.stars"), true, 26, true, false),
               pill("Написать", QStringLiteral("paperplane"), false, 28, false, false),
               pill("Новый режим", QStringLiteral("plus"), false, 26, true, true));
    auto *copied = new CopyButton(true);
    sheet.line("copy button", new CopyButton(false), copied, hovered(new CopyButton(false)),
               disabled(new CopyButton(false)));
    auto *active = new IconButton(QStringLiteral("sidebar.left"), QStringLiteral("История"), true);
    // Icon buttons in four states (plain, hovered, built with true, disabled), followed by a
    // CopyIcon built with false and one built with true.
    sheet.line("icon button", new IconButton(QStringLiteral("sidebar.left"), QStringLiteral("История"), false),
               hovered(new IconButton(QStringLiteral("gearshape"), QStringLiteral("Настройки"), false)), active,
               disabled(new IconButton(QStringLiteral("gearshape"), QStringLiteral("Настройки"), false)),
               new CopyIcon(QStringLiteral("Скопировать"), false), new CopyIcon(QStringLiteral("Скопировать"), true));
    // The long combination shows how a keycap grows with the length of its text.
    sheet.line("keycap", new Keycap(QStringLiteral("Alt+R")), new Keycap(QStringLiteral("Esc")),
               new Keycap(QStringLiteral("Ctrl+Alt+Shift+Super+Пробел")));
    sheet.line("mode key", new ModeKey(QStringLiteral("1")), new ModeKey(QStringLiteral("4")),
               new ModeKey(QStringLiteral("Esc")), new ModeKey(QStringLiteral("Ctrl+Alt+9")));
    // The capsule and settings buttons take a callable that returns a QMenu pointer. No menu is
    // opened in these screenshots, so it returns null.
    const auto menu = [] { return static_cast<QMenu *>(nullptr); };
    auto *modeLabel = new QLabel(QStringLiteral("Чистка"));
    modeLabel->setFont(uiFont(12, FontWeight::medium));
    auto *hoverLabel = new QLabel(QStringLiteral("Для ИИ"));
    hoverLabel->setFont(uiFont(12, FontWeight::medium));
    sheet.line("capsule menu", new CapsuleMenuButton(modeLabel, menu, 10),
               hovered(new CapsuleMenuButton(hoverLabel, menu, 10)));
    auto *field = new SettingsMenuButton(QStringLiteral("Встроенный микрофон"), true, menu);
    auto *longField =
        hovered(new SettingsMenuButton(QStringLiteral("Очень длинное имя внешнего USB-микрофона студии"), true, menu));
    // A field takes the width its page offers, up to 260.
    field->setFixedWidth(field->sizeHint().width());
    // The long name is pinned at the 260 cap named above, rather than being sized to its hint like
    // the short field.
    longField->setFixedWidth(260);
    sheet.line("settings menu", field, longField);
    sheet.line("settings menu", new SettingsMenuButton(QStringLiteral("Нет"), false, menu),
               disabled(hovered(new SettingsMenuButton(QStringLiteral("Средняя"), false, menu))));
    sheet.showAndSettle();
    save(&sheet, QStringLiteral("buttons"));
}

TEST(Screenshots, BannersAndNotes)
{
    Sheet sheet;
    // The sheet and the widgets inside it get fixed widths, so the long texts are laid out within
    // a set width and not at their natural length.
    sheet.setFixedWidth(560);
    auto *plain = new ErrorBanner(QStringLiteral("Нет соединения с сервером."), std::nullopt);
    auto *withAction = new ErrorBanner(
        QStringLiteral("Эта версия Quorvel больше не поддерживается. Обновите программу, чтобы продолжить "
                       "диктовать — все записи сохранятся."),
        ErrorBanner::Action{QStringLiteral("Обновить"), {}});
    plain->setFixedWidth(440);
    withAction->setFixedWidth(440);
    sheet.line("banner", plain);
    sheet.line("banner + action", withAction);
    auto *note = new SettingsNote(QStringLiteral("Сочетание работает в любой программе, пока Quorvel запущен. "
                                                 "Удерживайте его для быстрой диктовки."),
                                  false);
    note->setFixedWidth(300);
    auto *error = new SettingsNote(QStringLiteral("Не удалось войти: неверный пароль."), true);
    sheet.line("note", note);
    sheet.line("error note", error);
    sheet.showAndSettle();
    save(&sheet, QStringLiteral("banners-notes"));
}

TEST(Screenshots, SymbolsAndFonts)
{
    Sheet sheet;
    // One strip per font weight holds every known symbol in a 22-point cell, drawn at size 13. The
    // caption shows the weight's integer value.
    for (const FontWeight weight : {FontWeight::regular, FontWeight::medium, FontWeight::semibold, FontWeight::bold}) {
        auto *row = new QLabel;
        const QStringList names = symbols::names();
        // The strip is 22 logical points per symbol, at twice the pixels. For example, 30 names
        // give a 660 x 22 point strip of 1320 x 44 pixels.
        QPixmap strip(QSize(int(names.size()) * 22, 22) * 2);
        strip.setDevicePixelRatio(2);
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        for (int i = 0; i < names.size(); ++i)
            symbols::paint(painter, QRectF(i * 22, 0, 22, 22), names[i], 13, weight, toQColor(Theme::text));
        // The painter is ended before the pixmap is copied into the label, so all the drawing is
        // in the copy.
        painter.end();
        row->setPixmap(strip);
        sheet.line(QStringLiteral("weight %1").arg(int(weight)), row);
    }
    const QString sample = QStringLiteral("Съешь же ещё этих мягких булок 0123456789");
    // Seven sizes times four weights give 28 lines of the same sample text; arg formats the
    // double, so a caption starts with, for example, "10.5 px".
    for (const double size : {10.5, 11.0, 11.5, 12.0, 12.5, 13.0, 15.0}) {
        for (const FontWeight weight :
             {FontWeight::regular, FontWeight::medium, FontWeight::semibold, FontWeight::bold}) {
            auto *text = new QLabel(sample);
            text->setFont(uiFont(size, weight));
            sheet.line(QStringLiteral("%1 px, %2").arg(size).arg(int(weight)), text);
        }
    }
    sheet.showAndSettle();
    save(&sheet, QStringLiteral("symbols-fonts"));
}

TEST(Screenshots, Menu)
{
    QMenu menu;
    // The first four items carry subtitles and Alt+1 to Alt+4, and only the first is checked.
    // After the separator come two items without subtitles, and the last has no shortcut.
    addMenuItem(&menu, {.title = QStringLiteral("Как есть"),
                        .subtitle = QStringLiteral("Без обработки"),
                        .symbol = QStringLiteral("text.alignleft"),
                        .checked = true,
                        .keyEquivalent = QStringLiteral("1"),
                        .modifiers = Qt::AltModifier});
    addMenuItem(&menu, {.title = QStringLiteral("Чистка"),
                        .subtitle = QStringLiteral("Убрать паразиты, повторы и оговорки"),
                        .symbol = QStringLiteral("eraser"),
                        .keyEquivalent = QStringLiteral("2"),
                        .modifiers = Qt::AltModifier});
    addMenuItem(&menu, {.title = QStringLiteral("Для ИИ"),
                        .subtitle = QStringLiteral("Ясное сообщение нейросети"),
                        .symbol = QStringLiteral("sparkles"),
                        .keyEquivalent = QStringLiteral("3"),
                        .modifiers = Qt::AltModifier});
    addMenuItem(&menu, {.title = QStringLiteral("Постирония"),
                        .subtitle = QStringLiteral("Тот же смысл, постироничная подача"),
                        .symbol = QStringLiteral("theatermasks"),
                        .keyEquivalent = QStringLiteral("4"),
                        .modifiers = Qt::AltModifier});
    menu.addSeparator();
    addMenuItem(&menu, {.title = QStringLiteral("Письмо коллеге"),
                        .symbol = QStringLiteral("wand.and.stars"),
                        .keyEquivalent = QStringLiteral("5"),
                        .modifiers = Qt::AltModifier});
    addMenuItem(&menu, {.title = QStringLiteral("Новый режим…"), .symbol = QStringLiteral("plus")});
    // popup shows the menu as its own window. The test waits until it is exposed before changing
    // the active item, so that change reaches a visible menu.
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Index 1 is the second item, "Чистка"; making it active draws its highlighted look in the
    // picture.
    menu.setActiveAction(menu.actions().at(1));
    // The test's screen is small: the menu is drawn at its full size rather than as the screen cuts it.
    menu.resize(menu.sizeHint());
    test::drainEvents();
    save(&menu, QStringLiteral("menu"));
    // Closes the popup before the QMenu on the stack is destroyed.
    menu.close();
}

TEST(Screenshots, PanelWithSettings)
{
    FloatingPanel panel;
    auto *column = new QVBoxLayout(&panel);
    column->setContentsMargins(0, 0, 0, 0);
    // The panel's only child is a TopicScroll with no margins. Each SettingsSection added with
    // addBlock becomes a block of that page.
    auto *page = new TopicScroll;
    column->addWidget(page);

    auto *keys = new SettingsSection(QStringLiteral("Горячие клавиши"), false);
    keys->addContent(new SettingsRow(QStringLiteral("Диктовка"), new Keycap(QStringLiteral("Alt+R"))));
    const auto menu = [] { return static_cast<QMenu *>(nullptr); };
    keys->addContent(
        new SettingsRow(QStringLiteral("Кнопка мыши"), new SettingsMenuButton(QStringLiteral("Нет"), false, menu)));
    keys->addContent(new SettingsNote(QStringLiteral("Короткое нажатие открывает окошко, удержание — быстрая "
                                                     "диктовка прямо в программу."),
                                      false));
    page->addBlock(keys);

    auto *mic = new SettingsSection(QStringLiteral("Микрофон"), false);
    mic->addContent(new SettingsMenuButton(QStringLiteral("Встроенный микрофон"), true, menu));
    page->addBlock(mic);

    // This section has no title and is built with true, unlike the two above. It holds a name
    // field, an instruction field and a row made of a mode key and two pills.
    auto *mode = new SettingsSection(std::nullopt, true);
    auto *name = new QLineEdit(QStringLiteral("Письмо коллеге"));
    name->setFont(uiFont(13));
    mode->addContent(name);
    auto *field = new InstructionField(false);
    mode->addContent(field);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new ModeKey(QStringLiteral("5")));
    buttons->addWidget(new PillButton(QStringLiteral("Проверить"), QStringLiteral("wand.and.stars"), false, 26));
    buttons->addWidget(new PillButton(QStringLiteral("Удалить"), QStringLiteral("trash"), false, 26));
    buttons->addStretch();
    mode->addContent(buttons);
    page->addBlock(mode);

    panel.resize(520, 560);
    panel.show();
    // The panel takes the keyboard and the test waits until it is active, so the focus and
    // selection given to the name field show in the picture.
    panel.takeKeyboard();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    name->setFocus(Qt::TabFocusReason);
    // Selects the first six characters, "Письмо", so the first shot shows a selection in a focused
    // field.
    name->setSelection(0, 6);
    test::drainEvents();
    save(&panel, QStringLiteral("panel-settings"));

    name->deselect();
    name->setCursorPosition(6);
    // Fourteen copies of a line ending in a newline make a text of fourteen lines. The next
    // assertion expects the instruction field to be 180 pixels tall with this text.
    field->setText(QStringLiteral("Перепиши как короткое вежливое письмо, на «вы».\n").repeated(14));
    test::drainEvents();
    save(&panel, QStringLiteral("panel-settings-long"));
    EXPECT_EQ(field->height(), 180);
}

} // namespace
} // namespace quorvel::ui
