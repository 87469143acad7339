/*
 * Runs the cross-fade with a Transition that animates from 0 to 1 and calls step on each change.
 * step sets the incoming face's opacity effect to the progress and repaints the snapshot at one
 * minus it; at 1 it removes the effect, drops the snapshot and hides. Running means visible, so
 * hiding at the end is what stops it.
 */
#include "ui/panel/FaceFade.h"

#include "ui/kit/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace quorvel::ui {

FaceFade::FaceFade(QWidget *parent)
    : QWidget(parent), m_transition(new Transition(
                           1, [this](double progress) { step(progress); }, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

bool FaceFade::isRunning() const
{
    return isVisible();
}

void FaceFade::start(const QPixmap &from, QWidget *to, std::chrono::milliseconds duration)
{
    // A fade still running ends where it is; the new one starts from the face shown now.
    if (m_to && m_fadeIn)
        m_to->setGraphicsEffect(nullptr);
    m_from = from;
    m_to = to;
    // A zero duration, a null picture or no target skips the animation: the transition jumps to
    // its end and the final step runs directly.
    if (duration.count() <= 0 || from.isNull() || !to) {
        m_transition->jumpTo(1);
        step(1);
        return;
    }
    // The effect is parented to the incoming face; m_fadeIn is a QPointer, so it goes null if the
    // effect is destroyed elsewhere.
    m_fadeIn = new QGraphicsOpacityEffect(to);
    m_fadeIn->setOpacity(0);
    to->setGraphicsEffect(m_fadeIn);
    // The overlay covers the whole parent and is raised so the snapshot sits on top of every face.
    setGeometry(parentWidget()->rect());
    raise();
    show();
    m_transition->jumpTo(0);
    m_transition->animateTo(1, duration);
}

void FaceFade::step(double progress)
{
    if (progress >= 1) {
        if (m_to && m_fadeIn)
            m_to->setGraphicsEffect(nullptr);
        m_fadeIn = nullptr;
        m_from = QPixmap();
        hide();
        return;
    }
    if (m_fadeIn)
        m_fadeIn->setOpacity(progress);
    update();
}

void FaceFade::paintEvent(QPaintEvent *)
{
    if (m_from.isNull())
        return;
    QPainter painter(this);
    // At transition value 0.25 the snapshot is drawn at opacity 0.75 while the face beneath is at
    // 0.25.
    painter.setOpacity(1 - m_transition->value());
    painter.drawPixmap(QPointF(0, 0), m_from);
}

} // namespace quorvel::ui
