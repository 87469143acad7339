#include "ui/settings/ModeEditor.h"

#include "base/Localization.h"
#include "base/async/TaskHandle.h"
#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"
#include "core/settings/TextLimits.h"
#include "core/theme/Theme.h"
#include "engine/session/DictationController.h"
#include "ui/controls/AccentCaret.h"
#include "ui/controls/PanelState.h"
#include "ui/controls/PillButton.h"
#include "ui/controls/PlainButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/CheckResult.h"
#include "ui/settings/CheckSkeleton.h"
#include "ui/settings/FieldLabel.h"
#include "ui/settings/InstructionCounter.h"
#include "ui/settings/InstructionField.h"
#include "ui/settings/ModeKey.h"
#include "ui/settings/ModeKeyLabel.h"
#include "ui/settings/PlaceholderField.h"
#include "ui/settings/ReflowRow.h"
#include "ui/settings/SettingsNote.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/TopicScroll.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <stop_token>

namespace quorvel::ui {

namespace {

std::optional<CustomMode> storedMode(const AppSettings &settings, const QUuid &id)
{
    for (const CustomMode &mode : settings.customModes())
        if (mode.id == id)
            return mode;
    return std::nullopt;
}

bool isEmptyMode(const CustomMode &mode)
{
    return mode.name.isEmpty() && mode.instruction.trimmed().isEmpty();
}

// "Удалить режим": the trash symbol and the text, 5 px apart as in every button with a symbol, in the
// secondary colour and without chrome, its symbol at the page's edge like the rows above and the question
// that replaces it. The whole rectangle takes the click.
class DeleteModeButton : public PlainButton {
public:
    explicit DeleteModeButton(QWidget *parent) : PlainButton(parent)
    {
        setText(localized(u"Удалить режим"));
        setFont(uiFont(textSize, FontWeight::medium));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const double width = symbols::boxSize(textSize) + spacing + QFontMetricsF(font()).horizontalAdvance(text());
        return QSize(int(std::ceil(width)), buttonHeight);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = toQColor(Theme::secondary);
        const double box = symbols::boxSize(textSize);
        symbols::paint(painter, QRectF(0, (height() - box) / 2, box, box), QStringLiteral("trash"), textSize,
                       FontWeight::medium, colour);
        const QFontMetricsF metrics(font());
        painter.setPen(colour);
        painter.setFont(font());
        painter.drawText(QPointF(box + spacing, height() / 2.0 + (metrics.ascent() - metrics.descent()) / 2), text());
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(-3, 0.75, 3, -0.75), 6, 6);
        paintFocusRing(painter, shape);
    }

private:
    static constexpr double textSize = 12;
    static constexpr double spacing = 5;
    static constexpr int buttonHeight = 26;
};

QVBoxLayout *column(int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

QString errorMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return {};
}

} // namespace

ModeEditor::ModeEditor(DictationController &dictation, PanelState &state, QUuid modeID, DelayedCalls &calls,
                       QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state), m_modeID(modeID)
{
    load();
    build(calls);
    if (m_instruction.size() || m_name.size())
        save();
    refresh();

    AppSettings &settings = m_dictation.settings();
    connect(&settings, &AppSettings::customModesChanged, this, &ModeEditor::refreshModeKey);
    connect(&settings, &AppSettings::quickHotKeyChanged, this, &ModeEditor::refreshModeKey);
    connect(&m_dictation.history(), &HistoryStore::itemsChanged, this, &ModeEditor::refresh);

    // A new mode gets the keyboard in its name; an existing one in its instruction (the field's own
    // request, made when it is created).
    calls.after(focusDelay, this, [this] {
        if (m_isNew && !m_left)
            m_nameField->setFocus(Qt::OtherFocusReason);
    });
}

ModeEditor::~ModeEditor()
{
    // Nothing of this editor may answer the changes its own discard makes.
    disconnect(&m_dictation.settings(), nullptr, this, nullptr);
    disconnect(&m_dictation.history(), nullptr, this, nullptr);
    leave();
}

void ModeEditor::load()
{
    const std::optional<CustomMode> mode = storedMode(m_dictation.settings(), m_modeID);
    if (!mode)
        return;
    m_name = mode->name;
    m_instruction = mode->instruction;
    m_isNew = isEmptyMode(*mode);
}

void ModeEditor::editName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    save();
}

void ModeEditor::editInstruction(const QString &instruction)
{
    if (instruction == m_instruction)
        return;
    m_instruction = instruction;
    save();
}

void ModeEditor::save()
{
    // The cuts count what the user sees (grapheme clusters) and what the backend counts (Unicode
    // scalars), never UTF-16 units, so no cut leaves half a character behind.
    const QString name = firstGraphemeClusters(m_name, AppSettings::customModeNameLimit);
    if (name != m_name) {
        m_name = name;
        m_nameField->setText(name);
        m_nameField->setCursorPosition(int(name.size()));
    }
    const QString instruction = firstUnicodeScalars(m_instruction, AppSettings::customModeInstructionLimit);
    if (instruction != m_instruction) {
        m_instruction = instruction;
        m_instructionField->setText(instruction);
    }
    if (m_left)
        return;
    m_dictation.settings().updateCustomMode(CustomMode{m_modeID, m_name, m_instruction});
    refresh();
}

void ModeEditor::leave()
{
    if (m_left)
        return;
    m_left = true;
    discardIfEmpty();
}

void ModeEditor::discardIfEmpty()
{
    // Only the stored mode counts: it is what would otherwise stay behind.
    const std::optional<CustomMode> mode = storedMode(m_dictation.settings(), m_modeID);
    if (mode && isEmptyMode(*mode))
        m_dictation.settings().deleteCustomMode(m_modeID);
}

std::optional<QString> ModeEditor::latestText() const
{
    return m_dictation.latestText();
}

// Checking the instruction.

void ModeEditor::runCheck()
{
    if (m_check.kind == Check::Kind::running)
        return;
    const QString instruction = m_instruction;
    // A disabled button gives the keyboard to the next control, "Удалить режим", where a second Space
    // would ask to delete the mode. The page holds the keyboard meanwhile and hands it back.
    m_keyboardWaitsForCheck = m_checkButton->hasFocus();
    if (m_keyboardWaitsForCheck)
        setFocus(Qt::OtherFocusReason);
    setCheck(Check::running());
    QPointer<ModeEditor> self(this);
    spawnDetached([self, instruction] { return checkLatestDictation(self, instruction); });
}

QCoro::Task<void> ModeEditor::checkLatestDictation(QPointer<ModeEditor> self, QString instruction)
{
    if (!self || self->m_left)
        co_return;
    const std::optional<QString> text = self->latestText();
    if (!text) {
        self->setCheck(Check::done(QString()));
        co_return;
    }
    // The check stores nothing: it asks the backend directly, not through the controller's rewrites.
    const auto process = self->m_dictation.deps().process;
    std::optional<QString> result;
    std::exception_ptr error;
    try {
        QCoro::Task<QString> asking = process(*text, ProcessingRequest::custom(instruction), std::stop_token());
        result = co_await std::move(asking);
    } catch (...) {
        error = std::current_exception();
    }
    // An editor that went away meanwhile drops the answer with its state.
    if (!self || self->m_left)
        co_return;
    if (result)
        self->setCheck(Check::done(*result));
    else
        self->setCheck(Check::failed(errorMessage(error)));
}

void ModeEditor::setCheck(const Check &check)
{
    if (check == m_check)
        return;
    m_check = check;
    showCheckView();
    refresh();
    if (m_check.kind != Check::Kind::running && m_keyboardWaitsForCheck) {
        m_keyboardWaitsForCheck = false;
        if (hasFocus())
            m_checkButton->setFocus(Qt::TabFocusReason);
    }
}

// Deleting.

void ModeEditor::askDelete()
{
    if (m_confirmingDelete)
        return;
    m_confirmingDelete = true;
    m_deleteButton->hide();
    auto *fade = new QGraphicsOpacityEffect(m_confirmation);
    fade->setOpacity(0);
    m_confirmation->setGraphicsEffect(fade);
    m_confirmation->show();
    m_confirmationFade->jumpTo(0);
    m_confirmationFade->animateTo(1, motion().highlight);
    refresh();
}

void ModeEditor::cancelDelete()
{
    m_confirmingDelete = false;
    m_confirmation->setGraphicsEffect(nullptr);
    m_confirmation->hide();
    m_deleteButton->show();
}

void ModeEditor::deleteMode()
{
    // The page goes back to the list first, so no editor shows a mode that is gone.
    m_state.setEditingModeID(std::nullopt);
    m_dictation.settings().deleteCustomMode(m_modeID);
}

// The page.

void ModeEditor::build(DelayedCalls &calls)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new TopicScroll(this);
    outer->addWidget(scroll);

    auto *fields = new SettingsSection(std::nullopt, false);
    auto *fieldColumn = column(14);
    fieldColumn->addWidget(buildNameBlock());
    fieldColumn->addWidget(buildInstructionBlock(calls));
    fieldColumn->addWidget(buildModeKeyHint());
    fields->addContent(fieldColumn);
    scroll->addBlock(fields);

    m_checkSection = new SettingsSection(std::nullopt, isBlank());
    m_checkSection->addContent(buildCheckBlock());
    scroll->addBlock(m_checkSection);

    m_deleteSection = new SettingsSection(std::nullopt, true);
    m_deleteSection->addContent(buildDeleteBlock());
    scroll->addBlock(m_deleteSection);
}

QWidget *ModeEditor::buildNameBlock()
{
    auto *block = new QWidget;
    auto *layout = column(6);
    block->setLayout(layout);
    layout->addWidget(new FieldLabel(localized(u"Название"), block));

    m_nameField = new QLineEdit(m_name);
    AccentCaret::attach(m_nameField);
    layout->addWidget(new PlaceholderField(localized(u"Например, Письмо коллеге"), m_nameField, block));
    // Screen readers name the field by the title above it, as the instruction field is; the example
    // stays its description.
    m_nameField->setAccessibleName(localized(u"Название"));
    m_nameField->setAccessibleDescription(m_nameField->placeholderText());

    // Every change of the text, not only typing (`textEdited`): a name given through the accessibility
    // interface (voice control, a screen reader) or any other path is the user's too.
    connect(m_nameField, &QLineEdit::textChanged, this, &ModeEditor::editName);
    // Return moves on to the instruction, where the user writes next.
    connect(m_nameField, &QLineEdit::returnPressed, this,
            [this] { m_instructionField->editor()->setFocus(Qt::OtherFocusReason); });
    return block;
}

QWidget *ModeEditor::buildInstructionBlock(DelayedCalls &calls)
{
    auto *block = new QWidget;
    auto *layout = column(6);
    block->setLayout(layout);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(new FieldLabel(localized(u"Инструкция"), block), 0, Qt::AlignBaseline);
    header->addStretch(1);
    m_counter = new InstructionCounter(AppSettings::customModeInstructionLimit, block);
    header->addWidget(m_counter, 0, Qt::AlignBottom);
    layout->addLayout(header);

    m_instructionField = new InstructionField(!m_isNew, calls, block);
    m_instructionField->setText(m_instruction);
    layout->addWidget(m_instructionField);
    connect(m_instructionField, &InstructionField::textEdited, this, &ModeEditor::editInstruction);
    return block;
}

QWidget *ModeEditor::buildModeKeyHint()
{
    m_modeKeyHint = new QWidget;
    auto *row = new QHBoxLayout(m_modeKeyHint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_modeKey = new ModeKey(QString(), m_modeKeyHint);
    row->addWidget(m_modeKey, 0, Qt::AlignVCenter);
    auto *note = new SettingsNote(localized(u"в быстрой диктовке; в окошке — в меню режимов."), false, m_modeKeyHint);
    // One short line: wrapped, the row would be laid out for the note's narrowest width and stand too tall.
    note->setWordWrap(false);
    row->addWidget(note, 1, Qt::AlignVCenter);
    refreshModeKey();
    return m_modeKeyHint;
}

QWidget *ModeEditor::buildCheckBlock()
{
    auto *block = new QWidget;
    auto *layout = column(12);
    block->setLayout(layout);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(12);
    m_checkButton = new PillButton(localized(u"Проверить на последней диктовке"), QStringLiteral("wand.and.stars"),
                                   false, 28, block);
    buttonRow->addWidget(m_checkButton, 0, Qt::AlignVCenter);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    connect(m_checkButton, &PillButton::clicked, this, &ModeEditor::runCheck);

    m_checkNote = new SettingsNote(QString(), false, block);
    layout->addWidget(m_checkNote);

    m_checkViewSlot = column(0);
    layout->addLayout(m_checkViewSlot);
    return block;
}

QWidget *ModeEditor::buildDeleteBlock()
{
    auto *block = new QWidget;
    auto *layout = column(0);
    block->setLayout(layout);

    m_deleteButton = new DeleteModeButton(block);
    m_deleteButton->setToolTip(localized(u"Программы с этим режимом перейдут на «Как есть»"));
    layout->addWidget(m_deleteButton, 0, Qt::AlignLeft);
    connect(m_deleteButton, &QAbstractButton::clicked, this, &ModeEditor::askDelete);

    // The question wraps beside the buttons; when not even a word of it fits there (a long name at the
    // narrowest page), the buttons go under it.
    m_confirmation = new QWidget(block);
    m_question = new QLabel(m_confirmation);
    m_question->setTextFormat(Qt::PlainText);
    m_question->setFont(uiFont(12, FontWeight::medium));
    m_question->setWordWrap(true);
    auto *buttons = new QWidget(m_confirmation);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(10);
    auto *cancel = new PillButton(localized(u"Отмена"), std::nullopt, false, 26, buttons);
    auto *confirm = new PillButton(localized(u"Удалить"), QStringLiteral("trash"), false, 26, buttons);
    buttonRow->addWidget(cancel, 0, Qt::AlignVCenter);
    buttonRow->addWidget(confirm, 0, Qt::AlignVCenter);
    new ReflowRow(m_question, buttons, 10, m_confirmation);
    connect(cancel, &PillButton::clicked, this, &ModeEditor::cancelDelete);
    connect(confirm, &PillButton::clicked, this, &ModeEditor::deleteMode);
    m_confirmation->hide();
    layout->addWidget(m_confirmation);

    m_confirmationFade = new Transition(
        0,
        [this](double opacity) {
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_confirmation->graphicsEffect());
            if (!effect)
                return;
            if (opacity >= 1)
                m_confirmation->setGraphicsEffect(nullptr);
            else
                effect->setOpacity(opacity);
        },
        this);
    return block;
}

// Derived state.

void ModeEditor::refresh()
{
    if (!m_checkButton)
        return;
    m_counter->setCount(m_instruction.toUcs4().size());
    m_checkSection->setLast(isBlank());
    m_deleteSection->setVisible(!isBlank());
    const QString shownName = CustomMode{m_modeID, m_name, QString()}.displayName();
    m_question->setText(localized(u"Удалить режим «%@»?", shownName));
    refreshCheck();
}

void ModeEditor::refreshModeKey()
{
    if (!m_modeKey)
        return;
    const QList<CustomMode> modes = m_dictation.settings().customModes();
    qsizetype position = 0;
    for (qsizetype i = 0; i < modes.size(); ++i)
        if (modes[i].id == m_modeID) {
            position = i;
            break;
        }
    // Built-in modes hold the digits 1 to 4; a sixth custom mode (only in a list written by something
    // else) has no digit, so its page shows no key.
    const QString label = modeKeyLabel(4 + position, m_dictation.settings().quickHotKey());
    m_modeKey->setLabel(label);
    m_modeKeyHint->setVisible(!label.isEmpty());
}

void ModeEditor::refreshCheck()
{
    const std::optional<QString> latest = latestText();
    const bool blankInstruction = m_instruction.trimmed().isEmpty();
    const bool running = m_check.kind == Check::Kind::running;
    m_checkButton->setTitle(running ? localized(u"Проверяю…") : localized(u"Проверить на последней диктовке"));
    m_checkButton->setEnabled(latest && !running && !blankInstruction);

    QString note;
    if (!latest)
        note = localized(u"Надиктуйте что-нибудь — проверим режим на этом тексте.");
    else if (blankInstruction && m_check.kind == Check::Kind::idle)
        note = localized(u"Напишите инструкцию — и проверьте её на последней диктовке.");
    m_checkNote->setText(note);
    m_checkNote->setVisible(!note.isEmpty());

    // "Было" is the latest dictation as it is now, not as it was checked.
    if (auto *result = qobject_cast<CheckResult *>(m_checkView))
        result->setSource(latest.value_or(QString()).trimmed());
}

void ModeEditor::showCheckView()
{
    if (m_checkView) {
        m_checkView->hide();
        m_checkView->deleteLater();
        m_checkView = nullptr;
    }
    switch (m_check.kind) {
    case Check::Kind::idle:
        return;
    case Check::Kind::running:
        m_checkView = new CheckSkeleton;
        break;
    case Check::Kind::done:
        m_checkView = new CheckResult(latestText().value_or(QString()).trimmed(), m_check.text);
        break;
    case Check::Kind::failed:
        m_checkView = new SettingsNote(m_check.text, true);
        break;
    }
    m_checkViewSlot->addWidget(m_checkView);
}

} // namespace quorvel::ui
