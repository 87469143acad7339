/*
 * Keeps a fixed-width slot whose width tracks a Transition value from 0 (closed) to 1 (open),
 * multiplied by fullWidth. The content, which is the history sidebar plus a hairline, is built
 * when the panel state opens and is anchored to the slot's right edge, so a growing slot reveals
 * it from the leading side. An opacity effect exists only while the value is strictly between 0
 * and 1. The content is destroyed once the value reaches 0 while the state is closed. openChanged
 * always creates the content before it calls step, so step can place and fade it.
 */
#include "ui/panel/SidebarSlot.h"

#include "ui/controls/LayoutConstants.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/Motion.h"
#include "ui/panel/Hairline.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

#include <cmath>

namespace quorvel::ui {

// The Transition starts at 0 and calls step with each new value, so all width, fade and teardown
// logic runs through step.
SidebarSlot::SidebarSlot(DictationController &dictation, PanelState &state, HistorySidebarEnvironment environment,
                         QWidget *parent)
    : QWidget(parent), m_dictation(dictation), m_state(state), m_environment(std::move(environment)),
      m_transition(new Transition(
          0, [this](double value) { step(value); }, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Starts at zero width, matching the transition's initial value of 0, until openChanged says
    // otherwise.
    setFixedWidth(0);
    connect(&state, &PanelState::sidebarOpenChanged, this, &SidebarSlot::openChanged);
    // Shown as it stands, without a slide.
    if (state.sidebarOpen())
        openChanged(std::chrono::milliseconds(0));
}

int SidebarSlot::fullWidth()
{
    return layout::sidebarWidth + 1;
}

double SidebarSlot::openness() const
{
    return m_transition->value();
}

void SidebarSlot::openChanged(std::chrono::milliseconds animation)
{
    const bool open = m_state.sidebarOpen();
    // Content is built only on an open with none present; reopening during a close reuses the
    // content still sliding out.
    if (open && !m_content) {
        m_content = new QWidget(this);
        auto *row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // A fresh sidebar for each open from fully closed, since the previous one is deleted with
        // its content.
        m_sidebar = new HistorySidebar(m_dictation, m_state, m_environment);
        m_sidebar->setFixedWidth(layout::sidebarWidth);
        row->addWidget(m_sidebar);
        row->addWidget(new Hairline(Qt::Vertical));
        m_content->setFixedWidth(fullWidth());
        m_content->show();
    }
    // A zero or negative duration jumps straight to the end value instead of animating.
    if (animation.count() > 0)
        m_transition->animateTo(open ? 1 : 0, animation);
    else
        m_transition->jumpTo(open ? 1 : 0);
    // A jump to where it stands steps nothing; the slot is still laid out for the state.
    step(m_transition->value());
}

void SidebarSlot::step(double openness)
{
    // Rounded to the nearest pixel: with a fullWidth of 241 at openness 0.5, 120.5 rounds to 121.
    setFixedWidth(int(std::lround(fullWidth() * openness)));
    if (!m_content)
        return;
    // At exactly 0 or 1 the content is drawn directly, with no opacity effect.
    const bool moving = openness > 0 && openness < 1;
    if (moving && !m_fade) {
        m_fade = new QGraphicsOpacityEffect(m_content);
        m_content->setGraphicsEffect(m_fade);
    }
    if (m_fade) {
        if (moving) {
            m_fade->setOpacity(openness);
        } else {
            // Deleting the effect; an effect left on would draw the list through an image for nothing.
            m_content->setGraphicsEffect(nullptr);
            // setGraphicsEffect(nullptr) deletes the old effect, so the raw pointer must be
            // cleared with it.
            m_fade = nullptr;
        }
    }
    place();
    // Checking the state as well keeps the content when an open arrives just as a close reaches 0.
    if (openness <= 0 && !m_state.sidebarOpen()) {
        m_content->hide();
        // Deferred deletion, because step may be running inside the content's own event handling.
        m_content->deleteLater();
        m_content = nullptr;
    }
}

void SidebarSlot::place()
{
    // The x position is width minus fullWidth, negative while opening: with a width of 60 and a
    // fullWidth of 241, x is -181, so only the trailing 60 px show.
    if (m_content)
        m_content->setGeometry(width() - fullWidth(), 0, fullWidth(), height());
}

void SidebarSlot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace quorvel::ui
