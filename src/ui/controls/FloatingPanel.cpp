#include "ui/controls/FloatingPanel.h"

#include "platform/x11/X11PanelWindowHints.h"
#include "ui/controls/AccentCaret.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace quorvel::ui {

std::shared_ptr<PanelWindowHints> panelWindowHints()
{
    static const std::shared_ptr<PanelWindowHints> hints = []() -> std::shared_ptr<PanelWindowHints> {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            return nullptr;
        return std::make_shared<x11::X11PanelWindowHints>(x11->connection());
    }();
    return hints;
}

FloatingPanel::FloatingPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_hints(panelWindowHints())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    m_translucent = m_hints && m_hints->hasCompositor();
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setAutoFillBackground(false);
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { styleFocusedField(now); });
}

// The base class's destructor moves the focus away from the fields, which must no longer reach this
// class's part of the object.
FloatingPanel::~FloatingPanel()
{
    disconnect(m_focusWatch);
}

void FloatingPanel::cancelOperation()
{
    if (onEscape)
        onEscape();
}

void FloatingPanel::takeKeyboard()
{
    if (!isVisible())
        show();
    raise();
    if (m_refusesKeyboard)
        setAcceptsKeyboard(true);
    activateWindow();
}

void FloatingPanel::refuseKeyboardUntilAsked()
{
    m_refusesKeyboard = true;
    // The widget's flags are handed to the window again on every show: the refusal is the standing
    // state, lifted on the window alone while the panel has the keyboard.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    winId();
    setAcceptsKeyboard(false);
}

void FloatingPanel::setAcceptsKeyboard(bool accepts)
{
    QWindow *window = windowHandle();
    if (!window)
        return;
    // Changes the input hint in place; the widget's own flags would remap the window.
    window->setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
    // A window that lists WM_TAKE_FOCUS is "globally active": a window manager that is clicked on it
    // takes the keyboard from the application in front and offers it to the window, which declines,
    // leaving it with nobody.
    if (m_hints)
        m_hints->setTakesKeyboard(quint64(winId()), accepts);
}

void FloatingPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelOperation();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FloatingPanel::showEvent(QShowEvent *event)
{
    // The window exists but is not mapped yet: the initial state is read by the window manager at map.
    if (m_hints)
        m_hints->prepareToShow(quint64(winId()));
    QWidget::showEvent(event);
}

void FloatingPanel::setVisible(bool visible)
{
    const bool showing = visible && !isVisible();
    QWidget::setVisible(visible);
    if (showing && m_hints)
        m_hints->shown(quint64(winId()));
}

void FloatingPanel::styleFocusedField(QWidget *now)
{
    auto *field = qobject_cast<QLineEdit *>(now);
    if (!field || field->window() != this)
        return;
    // Applied on every focus, like a field editor handed to the next field.
    QPalette palette = field->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, toQColor(Theme::nsAccent, Theme::selectionAlpha));
        palette.setColor(group, QPalette::HighlightedText, toQColor(Theme::nsText));
    }
    field->setPalette(palette);
    AccentCaret::attach(field);
}

QColor FloatingPanel::backdrop() const
{
    return m_translucent ? toQColor(Theme::nsBackground, Theme::panelTintAlpha) : toQColor(Theme::nsBackground);
}

void FloatingPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_translucent) {
        // Without a compositor there are no soft corners or shadow to set the panel off the desktop;
        // a hairline inside the square's edge does.
        painter.fillRect(rect(), toQColor(Theme::nsBackground));
        const QColor edge = toQColor(Theme::hairline);
        painter.fillRect(QRect(0, 0, width(), 1), edge);
        painter.fillRect(QRect(0, height() - 1, width(), 1), edge);
        painter.fillRect(QRect(0, 1, 1, height() - 2), edge);
        painter.fillRect(QRect(width() - 1, 1, 1, height() - 2), edge);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, toQColor(Theme::nsBackground, Theme::panelTintAlpha));
    painter.strokePath(shape, QPen(toQColor(Theme::separator), 1));
}

Qt::Edges FloatingPanel::edgesAt(QPoint pos) const
{
    Qt::Edges edges;
    if (pos.x() < resizeBand)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - resizeBand)
        edges |= Qt::RightEdge;
    if (pos.y() < resizeBand)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - resizeBand)
        edges |= Qt::BottomEdge;
    return edges;
}

void FloatingPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !windowHandle()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    const bool handled = edges ? windowHandle()->startSystemResize(edges) : windowHandle()->startSystemMove();
    if (!handled && !edges)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void FloatingPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragOffset && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - *m_dragOffset);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

bool FloatingPanel::event(QEvent *event)
{
    if (m_refusesKeyboard && (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide))
        setAcceptsKeyboard(false);
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove) {
        const QPoint pos = mapFromGlobal(QCursor::pos());
        const Qt::Edges edges = edgesAt(pos);
        if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
            setCursor(Qt::SizeFDiagCursor);
        else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
            setCursor(Qt::SizeBDiagCursor);
        else if (edges & (Qt::LeftEdge | Qt::RightEdge))
            setCursor(Qt::SizeHorCursor);
        else if (edges & (Qt::TopEdge | Qt::BottomEdge))
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
    }
    return QWidget::event(event);
}

} // namespace quorvel::ui
