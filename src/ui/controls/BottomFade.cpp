#include "ui/controls/BottomFade.h"

#include "ui/controls/FloatingPanel.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace quorvel::ui {

BottomFade::BottomFade(QAbstractScrollArea *area, int height) : QWidget(area), m_area(area), m_height(height)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    place();
}

QColor BottomFade::backdrop() const
{
    if (m_backdrop)
        return *m_backdrop;
    if (const auto *panel = qobject_cast<const FloatingPanel *>(window()))
        return panel->backdrop();
    return window()->palette().color(QPalette::Window);
}

void BottomFade::setBackdrop(const QColor &color)
{
    m_backdrop = color;
    update();
}

bool BottomFade::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        if (m_area && (watched == m_area || watched == m_area->viewport()))
            place();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void BottomFade::setFadeHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    place();
    setVisible(m_height > 0);
}

void BottomFade::place()
{
    if (!m_area)
        return;
    const QRect visible = m_area->viewport()->geometry();
    const int height = std::min(m_height, visible.height());
    setGeometry(visible.left(), visible.bottom() + 1 - height, visible.width(), height);
    raise();
}

void BottomFade::paintEvent(QPaintEvent *)
{
    if (height() <= 0)
        return;
    QPainter painter(this);
    // Inside a translucent panel's edge only: the fade must neither cover its edge line nor fill the
    // clear corners outside its rounded shape. (An opaque panel draws its edge over its content.)
    const auto *panel = qobject_cast<const FloatingPanel *>(window());
    if (panel && panel->isTranslucent()) {
        painter.setClipPath(panel->insideEdge().translated(-mapTo(panel, QPoint(0, 0))));
        painter.setRenderHint(QPainter::Antialiasing);
    }
    const QColor color = backdrop();
    // `a` goes from 0 (content untouched) at the top to 1 (only the backdrop) at the bottom; each pixel
    // becomes (1 - a) * content + a * backdrop. An opaque backdrop is simply laid over the content; a
    // translucent window keeps alpha, so there the content is first taken out by `a` and the backdrop
    // added by `a`, which leaves the bottom row exactly as translucent as the rest of the window.
    // From the middle of the first row to the middle of the last, so that the last row is the backdrop.
    QLinearGradient fade(0, 0.5, 0, height() - 0.5);
    if (color.alpha() == 255) {
        QColor clear = color;
        clear.setAlpha(0);
        fade.setColorAt(0, clear);
        fade.setColorAt(1, color);
        painter.fillRect(rect(), fade);
        return;
    }
    QLinearGradient out(0, 0.5, 0, height() - 0.5);
    out.setColorAt(0, QColor(0, 0, 0, 0));
    out.setColorAt(1, QColor(0, 0, 0, 255));
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillRect(rect(), out);
    QColor none = color;
    none.setAlpha(0);
    fade.setColorAt(0, none);
    fade.setColorAt(1, color);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.fillRect(rect(), fade);
}

} // namespace quorvel::ui
