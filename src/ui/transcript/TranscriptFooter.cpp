/*
 * A footer row under the live caption that shows a key hint while dictation is busy; otherwise,
 * for the current record, its meta line, the process menu, a save button and a copy button.
 * refresh reads the controller and the panel state again; it runs from the constructor and from
 * TranscriptArea's refresh. Save and copy act through the controller.
 */
#include "ui/transcript/TranscriptFooter.h"

#include "core/settings/AppSettings.h"
#include "engine/session/DictationController.h"
#include "ui/controls/CopyButton.h"
#include "ui/controls/PanelState.h"
#include "ui/controls/PillButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"
#include "ui/menus/ProcessMenu.h"
#include "ui/transcript/DigitsLabel.h"
#include "ui/transcript/TranscriptTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>

namespace quorvel::ui {

TranscriptFooter::TranscriptFooter(DictationController &dictation, PanelState &state, QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state), m_hint(new QLabel),
      m_meta(new DigitsLabel(11, Theme::secondary)),
      m_process(new ProcessMenu(QStringLiteral("Обработать"), dictation, state)),
      m_save(new PillButton(QStringLiteral("Сохранить"), std::nullopt, false, 26)), m_copy(new CopyButton)
{
    // The fixed height is footerHeight, which TranscriptArea::leastHeight adds as it stands.
    setFixedHeight(footerHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setFont(uiFont(11));
    QPalette palette = m_hint->palette();
    palette.setColor(QPalette::WindowText, toQColor(Theme::secondary));
    m_hint->setPalette(palette);
    row->addWidget(m_hint);
    m_meta->setPartSeparator(QStringLiteral(" · "));
    row->addWidget(m_meta, 1);
    row->addStretch();
    row->addSpacing(8 - row->spacing());
    row->addWidget(m_process);
    m_save->setToolTip(QStringLiteral("Сохранить правку как версию (Ctrl+S)"));
    row->addWidget(m_save);
    row->addWidget(m_copy);

    connect(m_save, &QAbstractButton::clicked, this, &TranscriptFooter::save);
    connect(m_copy, &QAbstractButton::clicked, this, &TranscriptFooter::copy);
    // Only while the save button is shown (a hidden widget's shortcut does not fire).
    auto *saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), m_save);
    // Since the shortcut's parent is the save button, it fires only while the button is shown,
    // anywhere in the window.
    saveKey->setContext(Qt::WindowShortcut);
    connect(saveKey, &QShortcut::activated, this, &TranscriptFooter::save);
    refresh();
}

void TranscriptFooter::refresh()
{
    const bool busy = m_dictation.isBusy();
    // While busy, the record is ignored and only the hint shows.
    const std::optional<Transcript> record = busy ? std::nullopt : m_dictation.current();
    m_hint->setVisible(busy);
    if (busy)
        m_hint->setText(transcript::keyHint(m_dictation.phase(), m_dictation.settings().recordHotKey()));
    m_meta->setVisible(record.has_value());
    m_process->setVisible(record.has_value());
    m_copy->setVisible(record.has_value());
    // Save is hidden while an action is pending, because the unsaved bar handles that case.
    m_save->setVisible(record && m_dictation.hasUnsavedEdit() && !m_dictation.hasPendingAction());
    if (record) {
        m_meta->setText(transcript::metaLine(*record, m_dictation.editText()));
        // The button shows as copied only if the panel's last copy was this record.
        m_copy->setCopied(m_state.copied() == CopyTarget::record(record->id));
    }
}

void TranscriptFooter::save()
{
    // The same check as the button's visibility is repeated, because the models may have changed
    // since the last queued refresh.
    if (m_dictation.hasUnsavedEdit() && !m_dictation.hasPendingAction())
        m_dictation.saveEdit(true);
}

void TranscriptFooter::copy()
{
    // The edit text as it stands, not the stored one.
    if (const auto record = m_dictation.current())
        m_dictation.copy(m_dictation.editText(), CopyTarget::record(record->id));
}

} // namespace quorvel::ui
