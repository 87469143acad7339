#include "Stage.h"

#include "base/async/Sleep.h"
#include "core/theme/Theme.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QCoroProcess>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace quorvel::screenshots {

using namespace std::chrono_literals;

namespace {

bool isPopup(const QWidget *widget)
{
    const Qt::WindowType type = widget->windowType();
    return widget->isVisible() && (type == Qt::Popup || type == Qt::ToolTip);
}

} // namespace

Stage::Stage(QDir output, QString suffix) : m_output(std::move(output)), m_suffix(std::move(suffix))
{
    m_sinceInput.start();
    qApp->installEventFilter(this);
}

bool Stage::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        m_sinceInput.restart();
        break;
    default:
        break;
    }
    return false;
}

QCoro::Task<QWidget *> Stage::show(QWidget *content, int padding)
{
    // Without the window manager's frame: the pictures show the view alone, and menus that open
    // below it are not crossed by the frame's edge.
    auto *window = new QWidget(nullptr, Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAutoFillBackground(true);
    QPalette backdrop = window->palette();
    backdrop.setColor(QPalette::Window, ui::toQColor(Theme::nsBackground));
    window->setPalette(backdrop);
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(padding, padding, padding, padding);
    column->addWidget(content);
    window->adjustSize();
    window->move(40, 40);
    co_await showWindow(window);
    co_return window;
}

QCoro::Task<void> Stage::showWindow(QWidget *window, bool activate)
{
    m_windows << window;
    if (window->pos().isNull())
        window->move(40, 40);
    window->show();
    window->raise();
    if (activate) {
        window->activateWindow();
        co_await xdotool(QStringList() << QStringLiteral("windowactivate") << QString::number(window->winId()));
        // The window manager places and focuses the window in its own time.
        for (int i = 0; i < 40 && !window->isActiveWindow(); ++i)
            co_await settle(50ms);
        if (!window->isActiveWindow())
            m_failures << QStringLiteral("a window of the scene never became active");
    }
    co_await settle(300ms);
}

void Stage::clear()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isPopup(widget))
            widget->close();
    }
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (window) {
            window->hide();
            window->deleteLater();
        }
    }
    m_windows.clear();
}

QPoint Stage::toScreen(QWidget *widget, QPoint at) const
{
    // xdotool works in the X server's pixels; Qt's global positions are scaled by the screen's ratio.
    const QPoint global = widget->mapToGlobal(at);
    const double ratio = widget->devicePixelRatioF();
    return QPoint(int(global.x() * ratio), int(global.y() * ratio));
}

QCoro::Task<void> Stage::xdotool(QStringList arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral("xdotool"), arguments);
    const bool finished = co_await qCoro(*process).waitForFinished(30s);
    if (!finished || process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        m_failures << QStringLiteral("xdotool %1 failed").arg(arguments.join(u' '));
}

QCoro::Task<void> Stage::hover(QWidget *widget)
{
    co_await hover(widget, widget->rect().center());
}

QCoro::Task<void> Stage::hover(QWidget *widget, QPoint at)
{
    const QPoint screen = toScreen(widget, at);
    if (qEnvironmentVariableIsSet("QUORVEL_SCREENSHOTS_DEBUG")) {
        QWidget *there = QApplication::widgetAt(widget->mapToGlobal(at));
        std::fprintf(stderr, "hover %s at %d,%d:", widget->metaObject()->className(), screen.x(), screen.y());
        for (QWidget *w = there; w; w = w->parentWidget())
            std::fprintf(stderr, " %s(%d,%d,%s)", w->metaObject()->className(), int(w->focusPolicy()), w->isEnabled(), qPrintable(w->objectName()));
        std::fprintf(stderr, "\n");
    }
    // Two steps, so the widget sees the pointer arrive rather than appear.
    co_await xdotool(QStringList() << QStringLiteral("mousemove") << QString::number(screen.x() - 3) << QString::number(screen.y()));
    co_await xdotool(QStringList() << QStringLiteral("mousemove") << QString::number(screen.x()) << QString::number(screen.y()));
    co_await settle();
}

QCoro::Task<void> Stage::parkPointer()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    co_await xdotool(QStringList() << QStringLiteral("mousemove") << QString::number(int((screen.right() - 2) * ratio)) << QString::number(int((screen.bottom() - 2) * ratio)));
    co_await settle();
}

QCoro::Task<void> Stage::press()
{
    co_await xdotool(QStringList() << QStringLiteral("mousedown") << QStringLiteral("1"));
    co_await settle();
}

QCoro::Task<void> Stage::release()
{
    co_await xdotool(QStringList() << QStringLiteral("mouseup") << QStringLiteral("1"));
    co_await settle();
}

QCoro::Task<void> Stage::click(QWidget *widget)
{
    co_await click(widget, widget->rect().center());
}

QCoro::Task<void> Stage::click(QWidget *widget, QPoint at)
{
    co_await hover(widget, at);
    co_await xdotool(QStringList() << QStringLiteral("click") << QStringLiteral("1"));
    // After typed text the server may hold the click back until the pointer moves again.
    co_await xdotool(QStringList() << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QStringLiteral("1")
                                   << QStringLiteral("0"));
    co_await xdotool(QStringList() << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QStringLiteral("-1")
                                   << QStringLiteral("0"));
    co_await settle(250ms);
    if (qEnvironmentVariableIsSet("QUORVEL_SCREENSHOTS_DEBUG")) {
        QWidget *focus = QApplication::focusWidget();
        std::fprintf(stderr, "clicked; focus on %s\n", focus ? focus->metaObject()->className() : "nothing");
    }
}

QCoro::Task<void> Stage::clickScreen(QPoint global, int button)
{
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QString x = QString::number(int(global.x() * ratio));
    const QString y = QString::number(int(global.y() * ratio));
    co_await xdotool(QStringList() << QStringLiteral("mousemove") << x << y);
    co_await xdotool(QStringList() << QStringLiteral("click") << QString::number(button));
    co_await settle(250ms);
}

QCoro::Task<void> Stage::wheel(QWidget *widget, int steps)
{
    co_await hover(widget);
    const QString button = steps > 0 ? QStringLiteral("5") : QStringLiteral("4");
    co_await xdotool(QStringList() << QStringLiteral("click") << QStringLiteral("--repeat") << QString::number(std::abs(steps)) << QStringLiteral("--delay") << QStringLiteral("30") << button);
    co_await settle(250ms);
}

QCoro::Task<void> Stage::type(const QString &text)
{
    co_await xdotool(QStringList() << QStringLiteral("type") << QStringLiteral("--delay") << QStringLiteral("40") << text);
    co_await settle();
}

QCoro::Task<void> Stage::key(const QString &name)
{
    co_await xdotool(QStringList() << QStringLiteral("key") << name);
    co_await settle();
}

QCoro::Task<void> Stage::resizeWindow(QWidget *window, QSize size)
{
    const double ratio = window->devicePixelRatioF();
    co_await xdotool(QStringList() << QStringLiteral("windowsize") << QStringLiteral("--sync") << QString::number(window->winId()) << QString::number(int(size.width() * ratio)) << QString::number(int(size.height() * ratio)));
    co_await settle(300ms);
}

QCoro::Task<void> Stage::settle(std::chrono::milliseconds time)
{
    // The X server may hand over what xdotool sent a while after xdotool has finished (typing changes
    // the keyboard map, which the application reloads): wait until input has stopped for a while.
    co_await sleepFor(time);
    for (int i = 0; i < 40 && m_sinceInput.elapsed() < 200; ++i)
        co_await sleepFor(50ms);
}

void Stage::capture(const QString &name, const QRect &alsoShow)
{
    QRect area = alsoShow;
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (window && window->isVisible())
            area |= window->geometry();
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isPopup(widget))
            area |= widget->geometry();
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    area &= screen->geometry();
    if (area.isEmpty()) {
        m_failures << QStringLiteral("%1: nothing on the screen").arg(name);
        return;
    }
    // The root window's pixels, as the X server shows them.
    const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString path = m_output.filePath(name + m_suffix + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(path))
        m_failures << QStringLiteral("%1: could not save %2").arg(name, path);
    else
        m_saved << path;
}

} // namespace quorvel::screenshots
