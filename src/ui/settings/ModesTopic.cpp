/*
 * Builds the modes page: a section of built-in modes with their keys and summaries, then a section
 * of custom modes with a "new mode" button or a limit note, an intro note, the list of rows and a
 * reordering note. `refresh` re-reads the settings whenever the custom modes or the quick key
 * change, sets which parts show and refills the rows in place. The row list is not in any layout:
 * an event filter keeps it over a placeholder of its height, wider on each side. Dragging state
 * lives in `m_dragging` and is read and written by each row's callbacks and its `ReorderDrop`.
 * Opening or adding a mode goes through `PanelState::setEditingModeID`.
 */
#include "ui/settings/ModesTopic.h"

#include "base/Localization.h"
#include "core/modes/ProcessingMode.h"
#include "core/settings/AppSettings.h"
#include "core/theme/Theme.h"
#include "engine/session/DictationController.h"
#include "ui/controls/PanelState.h"
#include "ui/controls/PillButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/ClampedText.h"
#include "ui/settings/CustomModeRow.h"
#include "ui/settings/ModeKey.h"
#include "ui/settings/ModeKeyLabel.h"
#include "ui/settings/ReorderDrop.h"
#include "ui/settings/SettingsNote.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/TopicScroll.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

// Key positions for custom modes start after this offset, so the first custom row asks
// `modeKeyLabel` for position 4.
constexpr qsizetype builtInCount = 4;
// The rows' own padding reaches past the page's inset, so their texts line up with the rest.
constexpr int rowOverhang = 10;
// Used both for the button and as the header's strut, so the header has the same height whether
// the button or the limit note shows.
constexpr int newModeHeight = 26;

// The colour goes through the palette's WindowText, and the text is always treated as plain text.
QLabel *text(const QString &content, double size, FontWeight weight, const ThemeColor &colour, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    label->setPalette(palette);
    return label;
}

} // namespace

// Both sections are built before the signals are connected and before the first `refresh`, because
// `refresh` reaches into the widgets they create.
ModesTopic::ModesTopic(DictationController &dictation, PanelState &state, QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new TopicScroll(this);
    outer->addWidget(scroll);
    scroll->addBlock(buildBuiltInSection());
    scroll->addBlock(buildCustomSection());

    AppSettings &settings = m_dictation.settings();
    connect(&settings, &AppSettings::customModesChanged, this, &ModesTopic::refresh);
    connect(&settings, &AppSettings::quickHotKeyChanged, this, &ModesTopic::refresh);
    refresh();
}

QWidget *ModesTopic::buildBuiltInSection()
{
    auto *section = new SettingsSection(localized(u"Встроенные"), false);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    // `m_builtInKeys` follows the order of `allCases`, and `refresh` labels each key by that
    // index.
    for (const ProcessingMode mode : ProcessingMode::allCases()) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto *key = new ModeKey(QString(), section);
        m_builtInKeys << key;
        row->addWidget(key, 0, Qt::AlignBaseline);
        row->addWidget(text(mode.title(), 13, FontWeight::regular, Theme::text, section), 0, Qt::AlignBaseline);
        auto *summary = new ClampedText(1, section);
        summary->setFont(uiFont(11));
        summary->setTextInteractionFlags(Qt::NoTextInteraction);
        QPalette palette = summary->palette();
        palette.setColor(QPalette::WindowText, toQColor(Theme::secondary));
        summary->setPalette(palette);
        summary->setFullText(mode.summary());
        row->addWidget(summary, 1, Qt::AlignBaseline);
        column->addLayout(row);
    }
    auto *note = new SettingsNote(localized(u"Клавиши переключают режим, пока держите клавишу быстрой диктовки."),
                                  false, section);
    note->setContentsMargins(0, 2, 0, 0);
    column->addWidget(note);
    section->addContent(column);
    return section;
}

QWidget *ModesTopic::buildCustomSection()
{
    auto *section = new SettingsSection(std::nullopt, true);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    // As high with the limit note as with the button, so the list under it stays put at five modes.
    header->addStrut(newModeHeight);
    header->addWidget(text(localized(u"Свои"), 11, FontWeight::semibold, Theme::secondary, section), 0,
                      Qt::AlignVCenter);
    header->addStretch(1);
    m_limitNote = new SettingsNote(localized(u"Своих режимов может быть до пяти."), false, section);
    // One line beside the title: wrapped, it would take its narrowest width and stand three lines high.
    m_limitNote->setWordWrap(false);
    m_limitNote->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(m_limitNote, 0, Qt::AlignVCenter);
    m_newMode = new PillButton(localized(u"Новый режим"), QStringLiteral("plus"), false, newModeHeight, section);
    header->addWidget(m_newMode, 0, Qt::AlignVCenter);
    connect(m_newMode, &PillButton::clicked, this, &ModesTopic::addMode);
    column->addLayout(header);

    m_introNote = new SettingsNote(localized(u"Свой режим делает с надиктованным то, что вы скажете: переводит, "
                                             u"сокращает, меняет тон, оформляет письмом или списком."),
                                   false, section);
    column->addWidget(m_introNote);

    // Layouts cannot reach past the page's inset, so the list stands over a placeholder of its height,
    // 10 px wider on each side: the rows' own padding then lines their texts up with the rest.
    m_rowPlace = new QWidget(section);
    m_rowPlace->installEventFilter(this);
    column->addWidget(m_rowPlace);
    // The list is a child of the section but is added to no layout; `placeRows` sets its geometry
    // by hand.
    m_rowList = new QWidget(section);
    m_rowList->installEventFilter(this);
    m_rowColumn = new QVBoxLayout(m_rowList);
    m_rowColumn->setContentsMargins(0, 0, 0, 0);
    m_rowColumn->setSpacing(2);

    m_orderNote =
        new SettingsNote(localized(u"Порядок меняется перетаскиванием — клавиши идут по нему же."), false, section);
    column->addWidget(m_orderNote);
    section->addContent(column);
    return section;
}

// Runs on every change to the custom modes or the quick key, and once from the constructor.
void ModesTopic::refresh()
{
    const HotKey quick = m_dictation.settings().quickHotKey();
    for (qsizetype i = 0; i < m_builtInKeys.size(); ++i)
        m_builtInKeys[i]->setLabel(modeKeyLabel(i, quick));

    const qsizetype count = m_dictation.settings().customModes().size();
    // `>=` also covers a list longer than the limit; in that case the note replaces the button.
    const bool full = count >= AppSettings::maximumCustomModes;
    m_limitNote->setVisible(full);
    m_newMode->setVisible(!full);
    m_introNote->setVisible(count == 0);
    m_rowPlace->setVisible(count > 0);
    m_rowList->setVisible(count > 0);
    // The reordering note only shows once there are at least two modes to reorder.
    m_orderNote->setVisible(count >= 2);
    refillRows();
}

void ModesTopic::refillRows()
{
    const QList<CustomMode> modes = m_dictation.settings().customModes();
    const HotKey quick = m_dictation.settings().quickHotKey();
    // Rows are refilled in place, never made anew while the list keeps its length: the row being
    // dragged must outlive the drag that reorders the list under it.
    while (m_rows.size() > modes.size()) {
        CustomModeRow *row = m_rows.takeLast();
        row->hide();
        row->deleteLater();
    }
    while (m_rows.size() < modes.size()) {
        auto *row = new CustomModeRow(m_rowList);
        m_rowColumn->addWidget(row);
        m_rows << row;
    }
    for (qsizetype i = 0; i < modes.size(); ++i) {
        CustomModeRow *row = m_rows[i];
        const CustomMode &mode = modes[i];
        // `row->setContent` receives the row's index and the list's length along with the key
        // label for position `builtInCount + i`.
        row->setContent(mode, modeKeyLabel(builtInCount + i, quick), i, modes.size());
        row->setDragging(m_dragging == mode.id);
        const QUuid id = mode.id;
        // The callbacks are set again on every refill, because after a reorder a row may hold a
        // different mode.
        row->open = [this, id] { openMode(id); };
        // The row's index is read when the callback is called, not captured as `i`, so a row that
        // is reused after a reorder moves from where it now stands.
        row->move = [this, row](int delta) { moveMode(row->index(), delta); };
        row->dragStarted = [this, id] { setDragging(id); };
        // A drag released outside every row reaches no row's drop; its end clears the mark all the same.
        row->dragEnded = [this] { setDragging(std::nullopt); };
        // Each drop knows its own mode's id, and it reads and sets the shared dragging mark
        // through these two lambdas.
        row->setDrop(std::make_unique<ReorderDrop>(
            id, m_dictation.settings(), [this] { return m_dragging; },
            [this](std::optional<QUuid> dragged) { setDragging(dragged); }));
    }
    placeRows();
}

bool ModesTopic::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // A move or resize of the placeholder, or a relayout of the list, both change where the rows
    // belong.
    if ((watched == m_rowPlace && (type == QEvent::Move || type == QEvent::Resize)) ||
        (watched == m_rowList && type == QEvent::LayoutRequest))
        placeRows();
    return QWidget::eventFilter(watched, event);
}

void ModesTopic::placeRows()
{
    const int height = m_rowColumn->sizeHint().height();
    // The guard matters because `setFixedHeight` causes a Resize that brings the code back here;
    // when the height is already right, the loop ends.
    if (m_rowPlace->height() != height)
        m_rowPlace->setFixedHeight(height);
    // Example: a placeholder at x 20 and 300 wide puts the list at x 10 and 320 wide.
    m_rowList->setGeometry(m_rowPlace->geometry().adjusted(-rowOverhang, 0, rowOverhang, 0));
}

void ModesTopic::setDragging(const std::optional<QUuid> &id)
{
    // Setting the same id again does nothing. `std::nullopt` clears the mark on every row.
    if (id == m_dragging)
        return;
    m_dragging = id;
    // Only the row whose mode id matches the dragged id is marked.
    for (CustomModeRow *row : m_rows)
        row->setDragging(m_dragging == row->mode().id);
}

void ModesTopic::addMode()
{
    // `addCustomMode` can give no mode. The editing id is then cleared, so the page stays on the
    // list.
    const std::optional<CustomMode> mode = m_dictation.settings().addCustomMode();
    m_state.setEditingModeID(mode ? std::optional<QUuid>(mode->id) : std::nullopt);
}

void ModesTopic::openMode(const QUuid &id)
{
    m_state.setEditingModeID(id);
}

void ModesTopic::moveMode(qsizetype index, int delta)
{
    const qsizetype target = index + delta;
    const qsizetype count = m_dictation.settings().customModes().size();
    // A target outside the list, such as moving the first row up, changes nothing.
    if (target < 0 || target >= count)
        return;
    // Example: index 1 moving down by 1 passes 3, and index 2 moving up by 1 passes 1.
    m_dictation.settings().moveCustomModes({index}, delta > 0 ? target + 1 : target);
}

} // namespace quorvel::ui
