/*
 * Builds the settings' left column and routes its input through PanelState. Row clicks, arrow keys
 * and the back button write the topic, the edited mode or showingSettings into PanelState.
 * refresh, run on PanelState's topic signal and the controller's phase signal, reads the state
 * back into the rows' selection and the quit row's enabled state. Rows are made in
 * allSettingsTopics order, so m_rows[i] stands for allSettingsTopics[i]; refresh relies on that
 * pairing.
 */
#include "ui/settings/TopicColumn.h"

#include "base/Localization.h"
#include "core/account/AccountStore.h"
#include "core/theme/Theme.h"
#include "engine/session/DictationController.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/ColumnRow.h"
#include "ui/settings/SeparatorLine.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel::ui {

namespace {

constexpr int headerHeight = 40;
constexpr int listPadding = 6;

} // namespace

TopicColumn::TopicColumn(DictationController &dictation, PanelState &state, DelayedCalls &calls, QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state), m_calls(calls), m_list(new QWidget(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 0, 0, 0);
    headerRow->setSpacing(4);
    m_back = new IconButton(QStringLiteral("chevron.left"), localized(u"Назад к тексту — Esc"), false, header);
    // Only clears the request; the settings view, which follows that flag, does the closing.
    connect(m_back, &IconButton::clicked, this, [this] { m_state.setShowingSettings(false); });
    headerRow->addWidget(m_back, 0, Qt::AlignVCenter);
    auto *caption = new QLabel(localized(u"Настройки"), header);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(uiFont(12, FontWeight::semibold));
    headerRow->addWidget(caption, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    column->addWidget(header);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    // The list takes the keyboard from a click or the focus wait, never by itself when the window
    // activates; Tab reaches its rows, which pass the arrows to it. It draws no focus ring.
    m_list->setFocusPolicy(Qt::ClickFocus);
    m_list->setAccessibleName(localized(u"Настройки"));
    // The filter is put on the list and on each row (below), so the arrows step through topics
    // whichever of them has the keyboard.
    m_list->installEventFilter(this);
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(listPadding, listPadding, listPadding, listPadding);
    list->setSpacing(2);
    for (const SettingsTopic topic : allSettingsTopics) {
        auto *row = new ColumnRow(
            symbolName(topic), title(topic), false, false, [this, topic] { select(topic); }, m_list);
        row->installEventFilter(this);
        list->addWidget(row);
        // Appended in the loop's order, keeping the index pairing that refresh uses.
        m_rows << row;
    }
    column->addWidget(m_list);
    column->addStretch(1);

    auto *quitBox = new QWidget(this);
    auto *quitLayout = new QVBoxLayout(quitBox);
    quitLayout->setContentsMargins(listPadding, listPadding, listPadding, listPadding);
    m_quit = new ColumnRow(
        QStringLiteral("power"), localized(u"Выйти из Quorvel"), false, true,
        [this] {
            // Calling an empty std::function would throw, so an uninstalled action is skipped.
            if (onQuit)
                onQuit();
        },
        quitBox);
    m_quit->setToolTip(localized(u"Выйти из Quorvel — диктовка по клавише перестанет работать до следующего запуска"));
    quitLayout->addWidget(m_quit);
    column->addWidget(quitBox);

    connect(&m_state, &PanelState::settingsTopicChanged, this, &TopicColumn::refresh);
    connect(&m_dictation, &DictationController::phaseChanged, this, &TopicColumn::refresh);
    refresh();
}

void TopicColumn::refresh()
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setSelected(allSettingsTopics[size_t(i)] == m_state.settingsTopic());
    // Quitting in the middle of a dictation would lose it; the row waits until it has ended.
    m_quit->setEnabled(!m_dictation.isBusy());
}

bool TopicColumn::isSignedIn() const
{
    return m_dictation.account() && m_dictation.account()->token();
}

void TopicColumn::select(SettingsTopic topic)
{
    // Cleared before the topic is set, so choosing the modes topic, even the current one, shows
    // the list and not an editor. Clicking "Режимы" while a mode is open therefore returns to the
    // list.
    m_state.setEditingModeID(std::nullopt);
    m_state.setSettingsTopic(topic);
    // The list takes the keyboard, not the clicked row, so the next arrow press reaches the
    // filter.
    m_list->setFocus(Qt::OtherFocusReason);
}

void TopicColumn::moveSelection(int step)
{
    const auto current = std::find(allSettingsTopics.begin(), allSettingsTopics.end(), m_state.settingsTopic());
    // A current topic missing from the list makes find return end, so next = size + step: Down is
    // ignored and Up lands on the last topic. At index 0, Up gives -1 and returns; at the last
    // index, Down gives size and returns.
    const qsizetype next = (current - allSettingsTopics.begin()) + step;
    if (next < 0 || next >= qsizetype(allSettingsTopics.size()))
        return;
    // Focus is left where the arrow came from, which is already the list or one of its rows.
    m_state.setEditingModeID(std::nullopt);
    m_state.setSettingsTopic(allSettingsTopics[size_t(next)]);
}

void TopicColumn::startFocusWait()
{
    m_calls.after(focusDelay, this, [this] {
        // Checked when the delay ends, not when it starts, so a mode opened or a sign-out during
        // the 80 ms keeps the keyboard off the list.
        if (!m_state.editingModeID() && isSignedIn())
            m_list->setFocus(Qt::OtherFocusReason);
    });
}

bool TopicColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            moveSelection(key->key() == Qt::Key_Up ? -1 : +1);
            // Returning true stops the arrow here; any other key falls through to the base filter,
            // which lets it go on.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel::ui
