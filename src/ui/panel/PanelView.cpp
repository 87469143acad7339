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
    m_fade = new FaceFade(this);

    m_settingsShown = showsSettings(dictation, state);
    m_face = makeFace(m_settingsShown);
    stack->addWidget(m_face);

    connect(&state, &PanelState::showingSettingsChanged, this, &PanelView::updateFace);
    connect(&dictation, &DictationController::phaseChanged, this, &PanelView::updateFace);
}

bool PanelView::showsSettings(const DictationController &dictation, const PanelState &state)
{
    return state.showingSettings() && !dictation.isBusy();
}

DictationFace *PanelView::dictationFace() const
{
    return m_settingsShown ? nullptr : qobject_cast<DictationFace *>(m_face.data());
}

bool PanelView::isFading() const
{
    return m_fade->isRunning();
}

QWidget *PanelView::makeFace(bool settings)
{
    if (settings) {
        QWidget *face = m_parts.settingsFace ? m_parts.settingsFace(m_dictation, m_state) : nullptr;
        return face ? face : placeholderSettings();
    }
    return new DictationFace(m_dictation, m_state, m_parts.transcriptArea, m_parts.history,
                             m_parts.clock ? *m_parts.clock : Clock::system());
}

void PanelView::updateFace()
{
    const bool settings = showsSettings(m_dictation, m_state);
    if (settings == m_settingsShown)
        return;
    m_settingsShown = settings;
    const QPixmap before = m_face && isVisible() ? m_face->grab() : QPixmap();
    // The face going away leaves at once; only its picture fades. It is deleted later because the
    // change may come from one of its own buttons, still inside its click.
    if (m_face) {
        layout()->removeWidget(m_face);
        m_face->hide();
        m_face->deleteLater();
    }
    m_face = makeFace(settings);
    layout()->addWidget(m_face);
    m_face->show();
    layout()->activate();
    m_fade->start(before, m_face, motion().highlight);
}

void PanelView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fade->isRunning())
        m_fade->setGeometry(rect());
}

} // namespace quorvel::ui
