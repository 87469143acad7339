/*
 * Builds the panel's root view, which stacks the settings face and the dictation face and
 * cross-fades between them. The settings face is made once and kept. The dictation face is created
 * whenever it comes back and deleted whenever the settings show. updateFace runs on settings-flag
 * and phase changes. It grabs the leaving face's pixels, swaps the faces, settles the layout and
 * starts the fade toward the new face. The reactions object is parented here and lives as long as
 * the view.
 */
#include "ui/panel/PanelView.h"

#include "engine/session/DictationController.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Motion.h"
#include "ui/kit/ThemeColors.h"
#include "ui/panel/DictationFace.h"
#include "ui/panel/FaceFade.h"
#include "ui/panel/PanelReactions.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

// Stands in for the settings view where none is given.
QWidget *placeholderSettings()
{
    // This is a centred, secondary-coloured label used as the whole settings page.
    auto *page = new QLabel(QStringLiteral("Настройки"));
    page->setAlignment(Qt::AlignCenter);
    page->setFont(uiFont(13, FontWeight::medium));
    QPalette palette = page->palette();
    palette.setColor(QPalette::WindowText, toQColor(Theme::secondary));
    page->setPalette(palette);
    return page;
}

} // namespace

PanelView::PanelView(DictationController &dictation, PanelState &state, PanelViewParts parts, QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state), m_parts(std::move(parts)),
      m_reactions(new PanelReactions(dictation, state, this)), m_fade(nullptr)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The settings view is made once: it follows the panel state's showing flag itself.
    m_settingsFace = m_parts.settingsFace ? m_parts.settingsFace(dictation, state) : nullptr;
    // A missing factory and a factory returning null both fall back to the placeholder.
    if (!m_settingsFace)
        m_settingsFace = placeholderSettings();
    stack->addWidget(m_settingsFace);
    m_fade = new FaceFade(this);

    // The starting face is set without a fade. The dictation face exists only when the settings
    // are not shown.
    m_settingsShown = showsSettings(dictation, state);
    m_settingsFace->setVisible(m_settingsShown);
    if (!m_settingsShown)
        showDictationFace();

    connect(&state, &PanelState::showingSettingsChanged, this, &PanelView::updateFace);
    connect(&dictation, &DictationController::phaseChanged, this, &PanelView::updateFace);
}

bool PanelView::showsSettings(const DictationController &dictation, const PanelState &state)
{
    // A busy dictation overrides the settings flag, so the settings never show during one.
    return state.showingSettings() && !dictation.isBusy();
}

QWidget *PanelView::face() const
{
    return m_settingsShown ? m_settingsFace.data() : static_cast<QWidget *>(m_dictationFace.data());
}

bool PanelView::isFading() const
{
    return m_fade->isRunning();
}

void PanelView::showDictationFace()
{
    m_dictationFace = new DictationFace(m_dictation, m_state, m_parts.transcriptArea, m_parts.history,
                                        m_parts.clock ? *m_parts.clock : Clock::system());
    layout()->addWidget(m_dictationFace);
    m_dictationFace->show();
}

void PanelView::updateFace()
{
    const bool settings = showsSettings(m_dictation, m_state);
    // Phase changes that leave the chosen face unchanged are ignored.
    if (settings == m_settingsShown)
        return;
    m_settingsShown = settings;
    QWidget *leaving = settings ? static_cast<QWidget *>(m_dictationFace.data()) : m_settingsFace.data();
    // The leaving face is grabbed only when the view is visible. Otherwise the fade gets an empty
    // pixmap.
    const QPixmap before = leaving && isVisible() ? leaving->grab() : QPixmap();
    if (settings) {
        // The dictation face leaves for good, so that it comes back fresh (an empty search, today
        // counted anew). It is deleted later: the change may come from one of its own buttons, still
        // inside its click.
        if (m_dictationFace) {
            layout()->removeWidget(m_dictationFace);
            m_dictationFace->hide();
            m_dictationFace->deleteLater();
        }
        m_settingsFace->show();
    } else {
        m_settingsFace->hide();
        showDictationFace();
    }
    // Activating the layout gives the new face its geometry before the fade starts over it.
    layout()->activate();
    m_fade->start(before, face(), motion().highlight);
}

void PanelView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A running fade overlay follows the view's size.
    if (m_fade->isRunning())
        m_fade->setGeometry(rect());
}

} // namespace quorvel::ui
