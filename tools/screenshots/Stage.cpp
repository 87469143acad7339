#include "Stage.h"

#include "base/async/Sleep.h"
#include "core/theme/Theme.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QCoroProcess>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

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

// The part of the widget its parents show (a scroll area's viewport cuts what scrolled out), in its own
// coordinates.
QRect shownPart(const QWidget *widget)
{
    QRect shown = widget->rect();
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        shown &= QRect(widget->mapFrom(parent, QPoint(0, 0)), parent->size());
        if (parent->isWindow())
            break;
    }
    return shown;
}

} // namespace

Stage::Stage(QDir output, QString suffix) : m_output(std::move(output)), m_suffix(std::move(suffix))
{
    m_sinceInput.start();
    m_sincePaint.start();
    qApp->installEventFilter(this);
}

bool Stage::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // A window shown anew has to paint again before it is on a picture.
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow()) {
            m_painted.removeIf([widget](const QPointer<QWidget> &painted) { return !painted || painted == widget; });
        }
        break;
    case QEvent::Paint:
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            m_sincePaint.restart();
            if (!m_painted.contains(widget->window()))
                m_painted << widget->window();
        }
        break;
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
    // The window manager maps, places and focuses the window in its own time.
    for (int i = 0; i < 60 && !(window->windowHandle() && window->windowHandle()->isExposed()); ++i)
        co_await settle(50ms);
    if (!(window->windowHandle() && window->windowHandle()->isExposed()))
        fail(QStringLiteral("a window never came on the screen"));
    if (activate) {
        window->activateWindow();
        co_await xdotool(QStringList() << QStringLiteral("windowactivate") << QString::number(window->winId()));
        for (int i = 0; i < 40 && !window->isActiveWindow(); ++i)
            co_await settle(50ms);
        if (!window->isActiveWindow())
            fail(QStringLiteral("a window never became active"));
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
        fail(QStringLiteral("xdotool %1 failed").arg(arguments.join(u' ')));
}

QCoro::Task<void> Stage::hover(QWidget *widget)
{
    const QRect shown = shownPart(widget);
    co_await hover(widget, shown.isEmpty() ? widget->rect().center() : shown.center());
}

QCoro::Task<void> Stage::hover(QWidget *widget, QPoint at)
{
    const QPoint screen = toScreen(widget, at);
    if (qEnvironmentVariableIsSet("QUORVEL_SCREENSHOTS_DEBUG")) {
        QWidget *there = QApplication::widgetAt(widget->mapToGlobal(at));
        std::fprintf(stderr, "hover %s at %d,%d:", widget->metaObject()->className(), screen.x(), screen.y());
        for (QWidget *w = there; w; w = w->parentWidget())
            std::fprintf(stderr, " %s(%d,%d,%s)", w->metaObject()->className(), int(w->focusPolicy()), w->isEnabled(),
                         qPrintable(w->objectName()));
        std::fprintf(stderr, "\n");
    }
    // Two steps, so the widget sees the pointer arrive rather than appear.
    co_await xdotool(QStringList() << QStringLiteral("mousemove") << QString::number(screen.x() - 3)
                                   << QString::number(screen.y()));
    co_await xdotool(QStringList() << QStringLiteral("mousemove") << QString::number(screen.x())
                                   << QString::number(screen.y()));
    co_await settle();
}

QCoro::Task<void> Stage::parkPointer()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    co_await xdotool(QStringList() << QStringLiteral("mousemove") << QString::number(int((screen.right() - 2) * ratio))
                                   << QString::number(int((screen.bottom() - 2) * ratio)));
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
    // The middle of what shows of it: a control cut by its page's edge is clicked where a user sees it,
    // not beside the page.
    const QRect shown = shownPart(widget);
    co_await click(widget, shown.isEmpty() ? widget->rect().center() : shown.center());
}

QCoro::Task<void> Stage::click(QWidget *widget, QPoint at)
{
    co_await hover(widget, at);
    co_await xdotool(QStringList() << QStringLiteral("click") << QStringLiteral("1"));
    // After typed text the server may hold the click back until the pointer moves again.
    co_await xdotool(QStringList() << QStringLiteral("mousemove_relative") << QStringLiteral("--")
                                   << QStringLiteral("1") << QStringLiteral("0"));
    co_await xdotool(QStringList() << QStringLiteral("mousemove_relative") << QStringLiteral("--")
                                   << QStringLiteral("-1") << QStringLiteral("0"));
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
    co_await xdotool(QStringList() << QStringLiteral("click") << QStringLiteral("--repeat")
                                   << QString::number(std::abs(steps)) << QStringLiteral("--delay")
                                   << QStringLiteral("30") << button);
    co_await settle(250ms);
}

QCoro::Task<void> Stage::type(const QString &text)
{
    co_await xdotool(QStringList() << QStringLiteral("type") << QStringLiteral("--delay") << QStringLiteral("40")
                                   << text);
    co_await settle(500ms);
}

QCoro::Task<void> Stage::key(const QString &name)
{
    co_await xdotool(QStringList() << QStringLiteral("key") << name);
    co_await settle();
}

QCoro::Task<void> Stage::resizeWindow(QWidget *window, QSize size)
{
    const double ratio = window->devicePixelRatioF();
    co_await xdotool(QStringList() << QStringLiteral("windowsize") << QStringLiteral("--sync")
                                   << QString::number(window->winId()) << QString::number(int(size.width() * ratio))
                                   << QString::number(int(size.height() * ratio)));
    co_await expectSize(window, size);
}

QCoro::Task<void> Stage::expectSize(QWidget *window, QSize size)
{
    for (int i = 0; i < 40 && window->size() != size; ++i)
        co_await settle(50ms);
    if (window->size() != size)
        fail(QStringLiteral("the window is %1x%2, not %3x%4")
                 .arg(window->width())
                 .arg(window->height())
                 .arg(size.width())
                 .arg(size.height()));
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

QList<QWidget *> Stage::shownWindows() const
{
    QList<QWidget *> shown;
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (window && window->isVisible())
            shown << window.data();
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isPopup(widget) && !shown.contains(widget))
            shown << widget;
    }
    return shown;
}

void Stage::fail(const QString &what)
{
    const QString failure = QStringLiteral("%1: %2").arg(m_scene, what);
    std::fprintf(stderr, "screenshots: %s\n", qPrintable(failure));
    m_failures << failure;
}

namespace {

bool isExposed(const QWidget *window)
{
    return window->windowHandle() && window->windowHandle()->isExposed();
}

// Whether every pixel of the part is the same (a window the X server shows but nobody painted: black).
bool isOneColour(const QImage &image, const QRect &part)
{
    const QRect inside = part & image.rect();
    if (inside.isEmpty())
        return true;
    const QRgb first = image.pixel(inside.topLeft());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (line[x] != first)
                return false;
        }
    }
    return true;
}

} // namespace

QCoro::Task<void> Stage::capture(QString name, QRect alsoShow)
{
    const QString picture = name + m_suffix;
    // Every window the scene made stays on the screen up to its picture; one that went away is a fault of
    // the scene, not a smaller picture.
    for (int i = 0; i < 60; ++i) {
        bool gone = false;
        for (const QPointer<QWidget> &window : std::as_const(m_windows))
            gone = gone || (window && !window->isVisible());
        bool waiting = gone;
        for (QWidget *window : shownWindows())
            waiting = waiting || !isExposed(window) || !m_painted.contains(window);
        if (!waiting)
            break;
        co_await sleepFor(50ms);
    }
    QList<QWidget *> windows = shownWindows();
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (window && !window->isVisible()) {
            fail(QStringLiteral("%1: a window of the scene is not on the screen").arg(picture));
            co_return;
        }
    }
    // A window Qt shows again from what it had drawn may not paint anew: the pixels below decide.
    for (QWidget *window : std::as_const(windows)) {
        if (!isExposed(window)) {
            fail(QStringLiteral("%1: a %2 never came on the screen")
                     .arg(picture, QString::fromLatin1(window->metaObject()->className())));
            co_return;
        }
    }
    // What was painted last reaches the X server with the next flush; give painting a moment to stop.
    for (int i = 0; i < 20 && m_sincePaint.elapsed() < 100; ++i)
        co_await sleepFor(50ms);

    QScreen *screen = QGuiApplication::primaryScreen();
    QRect area = alsoShow;
    for (QWidget *window : std::as_const(windows))
        area |= window->geometry();
    area &= screen->geometry();
    if (area.isEmpty() || windows.isEmpty()) {
        fail(QStringLiteral("%1: nothing on the screen").arg(picture));
        co_return;
    }

    // The whole root window as the X server shows it, cut here: the pixels per logical pixel are read
    // from what the grab returned, so the cut is right at any scale. Grabbed until two grabs in a row
    // agree (a spinner or a caret never stops: then the last one) and no window or popup is one colour.
    const auto toPixels = [screen](const QRect &rect, double perPoint) {
        return QRect(QPoint(qRound((rect.x() - screen->geometry().x()) * perPoint),
                            qRound((rect.y() - screen->geometry().y()) * perPoint)),
                     QSize(qRound(rect.width() * perPoint), qRound(rect.height() * perPoint)));
    };
    QImage previous;
    QImage image;
    QRect cut;
    QString blank;
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (attempt > 0)
            co_await sleepFor(attempt < 10 ? 60ms : 150ms);
        const QPixmap screenPixels = screen->grabWindow(0);
        const double perPoint = double(screenPixels.width()) / screen->geometry().width();
        cut = toPixels(area, perPoint);
        image = screenPixels.copy(cut).toImage().convertToFormat(QImage::Format_RGB32);
        blank.clear();
        for (QWidget *window : std::as_const(windows)) {
            if (window->isVisible() &&
                isOneColour(image, toPixels(window->geometry(), perPoint).translated(-cut.topLeft())))
                blank = QString::fromLatin1(window->metaObject()->className());
        }
        const bool steady = !previous.isNull() && image == previous;
        if (blank.isEmpty() && (steady || attempt >= 12))
            break;
        previous = image;
    }
    if (!blank.isEmpty()) {
        fail(QStringLiteral("%1: a %2 on it is one colour (not painted)").arg(picture, blank));
        if (qEnvironmentVariableIsSet("QUORVEL_SCREENSHOTS_DEBUG"))
            screen->grabWindow(0).save(m_output.filePath(picture + QStringLiteral("-failed-whole.png")));
        co_return;
    }
    // The picture holds every window whole: a smaller one is a fragment.
    if (image.width() < cut.width() || image.height() < cut.height() || image.width() < 8 || image.height() < 8) {
        fail(QStringLiteral("%1: the picture is %2x%3, its windows %4x%5")
                 .arg(picture)
                 .arg(image.width())
                 .arg(image.height())
                 .arg(cut.width())
                 .arg(cut.height()));
        co_return;
    }
    if (qEnvironmentVariableIsSet("QUORVEL_SCREENSHOTS_DEBUG"))
        screen->grabWindow(0).save(m_output.filePath(picture + QStringLiteral("-whole.png")));
    const QString path = m_output.filePath(picture + QStringLiteral(".png"));
    if (!image.save(path))
        fail(QStringLiteral("could not save %1").arg(path));
    else
        m_saved << path;
}

} // namespace quorvel::screenshots
