/*
 * Builds the dictation settings page from three sections: keys, mouse and text insertion. The
 * three HotKeyRecorder fields read and write AppSettings through getter and setter lambdas. The
 * page stores only widget pointers and reads AppSettings or PanelState again on each refresh.
 * Change signals from both objects drive the show* methods, and the constructor calls those
 * methods once at the end so titles and visibility match the current values before any signal
 * arrives.
 */
#include "ui/settings/DictationTopic.h"

#include "base/Localization.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "core/settings/AppSettings.h"
#include "ui/controls/MenuItems.h"
#include "ui/controls/PanelState.h"
#include "ui/controls/SettingsMenuButton.h"
#include "ui/kit/DelayedCalls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/HotKeyRecorder.h"
#include "ui/settings/HotKeyRules.h"
#include "ui/settings/ModeKey.h"
#include "ui/settings/SettingsNote.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include <array>

namespace quorvel::ui {

namespace {

// Used both as the pixel size of the status symbol and as the font size of its text, so the two
// come out the same height.
constexpr double statusTextSize = 12;

// A button of nullopt is the "Выключено" entry; the title is a raw literal that is localized only
// when the menu is built.
struct MouseOption {
    std::optional<int> button;
    const char16_t *title;
};

// In menu order; the values are the stored button numbers the mouse trigger understands.
constexpr std::array<MouseOption, 4> mouseOptions = {{
    {std::nullopt, u"Выключено"},
    {2, u"Колесо (средняя)"},
    {3, u"Боковая «назад»"},
    {4, u"Боковая «вперёд»"},
}};

// The state of text insertion in the secondary colour, after an optional symbol: "Разрешено" with its
// check mark, or "Недоступно". It does nothing.
QWidget *makeStatusLabel(const QString &title, std::optional<QString> symbol)
{
    auto *label = new QWidget;
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The same colour goes to the symbol's pixmap and the text's palette, so mark and word match.
    const QColor colour = toQColor(Theme::secondary);
    if (symbol) {
        auto *mark = new QLabel(label);
        mark->setPixmap(
            symbols::pixmap(*symbol, statusTextSize, FontWeight::medium, colour, label->devicePixelRatioF()));
        row->addWidget(mark);
    }
    auto *text = new QLabel(title, label);
    text->setFont(uiFont(statusTextSize, FontWeight::medium));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, colour);
    text->setPalette(palette);
    row->addWidget(text);
    // The container has no text of its own, so it takes the label's text as its accessible name;
    // the symbol adds nothing to it.
    label->setAccessibleName(text->text());
    return label;
}

// The fixed cancel key: a key cap at the trailing edge of a 120-px wide place, like the fields above.
QWidget *makeCancelKey()
{
    auto *place = new QWidget;
    // Given the recorder fields' minimum width, with a stretch before the cap, the Esc key lines
    // up with the trailing edge of the shortcut fields above.
    place->setMinimumWidth(HotKeyRecorder::fieldMinimumWidth);
    auto *row = new QHBoxLayout(place);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(new ModeKey(QStringLiteral("Esc"), place));
    return place;
}

} // namespace

DictationTopic::DictationTopic(AppSettings &settings, PanelState &state, QWidget *parent)
    : DictationTopic(settings, state, HotKeyCenter::shared(), DelayedCalls::system(), parent)
{
}

DictationTopic::DictationTopic(AppSettings &settings, PanelState &state, HotKeyCenter &center, DelayedCalls &delays,
                               QWidget *parent)
    : TopicScroll(parent), m_settings(settings), m_state(state)
{
    // Each binding and rule lambda copies this pointer and outlives the constructor inside its
    // field. `recorder` captures state, center and delays by reference, but it is only called
    // here.
    AppSettings *model = &settings;
    const auto recorder = [&](HotKeyBinding binding, const QString &id, HotKeyRecorder::Rule rule) {
        return new HotKeyRecorder(std::move(binding), id, state, std::move(rule), center, delays,
                                  HotKeyRecorder::Timing{});
    };
    // The id is what PanelState::recordingHotKey is compared against, so only one of the three
    // fields records at a time. The rule gets the whole settings object, so it can refuse a
    // candidate that clashes with the other keys.
    m_record = recorder(
        {[model] { return model->recordHotKey(); }, [model](const HotKey &key) { model->setRecordHotKey(key); }},
        QStringLiteral("record"), [model](const HotKey &key) { return recordKeyRejection(key, *model); });
    m_quick =
        recorder({[model] { return model->quickHotKey(); }, [model](const HotKey &key) { model->setQuickHotKey(key); }},
                 QStringLiteral("quick"), [model](const HotKey &key) { return quickKeyRejection(key, *model); });
    m_panel =
        recorder({[model] { return model->panelHotKey(); }, [model](const HotKey &key) { model->setPanelHotKey(key); }},
                 QStringLiteral("panel"), [model](const HotKey &key) { return panelKeyRejection(key, *model); });

    auto *keys = new SettingsSection(localized(u"Клавиши"), false);
    keys->addContent(new SettingsRow(localized(u"Диктовка в окошке — нажать"), m_record));
    keys->addContent(new SettingsRow(localized(u"Быстрая диктовка — удерживать"), m_quick));
    // Whether it shows is decided by showSharedKeyNote at the end of the constructor and after
    // each record or quick key change.
    m_sharedKeyNote = new SettingsNote(localized(u"Одна клавиша на оба способа: короткое нажатие открывает окошко, "
                                                 u"удержание — быстрая диктовка со вставкой текста."),
                                       false);
    keys->addContent(m_sharedKeyNote);
    keys->addContent(new SettingsRow(localized(u"Показать / скрыть окошко"), m_panel));
    keys->addContent(new SettingsRow(localized(u"Отменить диктовку"), makeCancelKey()));
    addBlock(keys);

    // The lambda reads the setting when it builds the menu, so the check mark follows the stored
    // value. Optional comparison makes nullopt equal nullopt: with no button stored, only
    // "Выключено" is checked; with 3 stored, only "Боковая «назад»".
    m_mouseMenu = new SettingsMenuButton(mouseButtonShortTitle(settings.mouseButton()), false, [model] {
        auto *menu = new QMenu;
        const std::optional<int> current = model->mouseButton();
        for (const MouseOption &option : mouseOptions) {
            MenuItem item;
            item.title = localized(option.title);
            item.checked = option.button == current;
            // The handler only writes the setting; the button's title follows through
            // mouseButtonChanged and showMouseButton.
            item.handler = [model, button = option.button] { model->setMouseButton(button); };
            addMenuItem(menu, std::move(item));
        }
        return menu;
    });
    auto *mouse = new SettingsSection(localized(u"Мышь"), false);
    mouse->addContent(new SettingsRow(localized(u"Кнопка мыши — как клавиша диктовки"), m_mouseMenu));
    addBlock(mouse);

    auto *control = new QWidget;
    auto *controlRow = new QHBoxLayout(control);
    controlRow->setContentsMargins(0, 0, 0, 0);
    // X11 has no permission to ask for, and a session without XTEST does not gain it later: instead of
    // a button that could do nothing, the row says so and the note says what is needed. The settings
    // read the trust again every second all the same.
    m_trusted = makeStatusLabel(localized(u"Разрешено"), QStringLiteral("checkmark"));
    // Both labels sit in the row, and showTrust keeps exactly one of them visible.
    m_unavailable = makeStatusLabel(localized(u"Недоступно"), std::nullopt);
    controlRow->addWidget(m_trusted);
    controlRow->addWidget(m_unavailable);
    m_permissionNote = new SettingsNote(permissionNoteText(), false);
    auto *insertion = new SettingsSection(localized(u"Вставка текста"), true);
    insertion->addContent(new SettingsRow(localized(u"Вставка текста в программы"), control));
    insertion->addContent(m_permissionNote);
    addBlock(insertion);

    // The shared-key note compares the record and quick keys, so a change to either re-evaluates
    // it; the panel key only needs its own field refreshed.
    connect(&settings, &AppSettings::recordHotKeyChanged, this, [this] {
        m_record->refresh();
        showSharedKeyNote();
    });
    connect(&settings, &AppSettings::quickHotKeyChanged, this, [this] {
        m_quick->refresh();
        showSharedKeyNote();
    });
    connect(&settings, &AppSettings::panelHotKeyChanged, m_panel, &HotKeyRecorder::refresh);
    connect(&settings, &AppSettings::mouseButtonChanged, this, &DictationTopic::showMouseButton);
    connect(&state, &PanelState::isTrustedChanged, this, &DictationTopic::showTrust);
    // Brings titles and visibility in line with the values already stored, since no change signal
    // has fired yet.
    showSharedKeyNote();
    showMouseButton();
    showTrust();
}

QString DictationTopic::permissionNoteText()
{
    return localized(u"Нужен сеанс X11 с расширением XTEST: без него быстрая диктовка кладёт текст в буфер, "
                     u"а не вставляет сама, и кнопка мыши не работает.");
}

void DictationTopic::showSharedKeyNote()
{
    // Visible only while the two stored combinations are equal, for example the same key with the
    // same modifiers for both.
    m_sharedKeyNote->setVisible(m_settings.recordHotKey() == m_settings.quickHotKey());
}

void DictationTopic::showMouseButton()
{
    m_mouseMenu->setTitle(mouseButtonShortTitle(m_settings.mouseButton()));
}

void DictationTopic::showTrust()
{
    // The note goes with "Недоступно": both show while untrusted, and both hide once trust
    // arrives.
    const bool trusted = m_state.isTrusted();
    m_trusted->setVisible(trusted);
    m_unavailable->setVisible(!trusted);
    m_permissionNote->setVisible(!trusted);
}

} // namespace quorvel::ui
