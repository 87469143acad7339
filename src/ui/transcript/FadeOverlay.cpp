/*
 * Shows a snapshot pixmap at an opacity driven by a Transition: fadeOut places and raises the
 * widget, jumps to full opacity and animates to zero, and each step of the transition sets
 * visibility and repaints.
 */
#include "ui/transcript/FadeOverlay.h"

#include "ui/kit/Motion.h"

#include <QPainter>

namespace quorvel::ui {

FadeOverlay::FadeOverlay(QWidget *parent)
    : QWidget(parent), m_opacity(new Transition(
                           0,
                           [this](double opacity) {
                               // Hidden once the opacity reaches 0, so a finished fade leaves
                               // nothing over the view.
                               setVisible(opacity > 0);
                               update();
                           },
                           this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void FadeOverlay::fadeOut(const QPixmap &picture, const QRect &area, std::chrono::milliseconds duration)
{
    // A null picture or a non-positive duration jumps to 0, which also hides a fade still running.
    if (duration.count() <= 0 || picture.isNull()) {
        m_opacity->jumpTo(0);
        return;
    }
    m_picture = picture;
    setGeometry(area);
    raise();
    m_opacity->jumpTo(1);
    m_opacity->animateTo(0, duration);
}

void FadeOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity->value());
    painter.drawPixmap(rect(), m_picture);
}

} // namespace quorvel::ui
