#pragma once

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>

namespace quorvel::screenshots {

// Where a scene shows its widgets and how it drives them: real input through XTest (xdotool) at the
// X server, and pictures of the screen as the X server holds it (the root window's pixels, cropped to
// the scene's window and any menu or tool tip it opened), never a widget's own rendering.
class Stage : public QObject {
public:
    Stage(QDir output, QString suffix);

    // A top-level window for the scene on the backdrop of the panel, holding `content` padded by
    // `padding`; shown, raised, active and settled. The stage owns it until the scene ends.
    QCoro::Task<QWidget *> show(QWidget *content, int padding = 16);
    // Shows `window` as it is (a floating panel, a badge).
    QCoro::Task<void> showWindow(QWidget *window, bool activate = true);
    // Closes the scene's windows and popups.
    void clear();

    // Pointer and keys at the X server. Positions are in `widget`'s coordinates; the default is the
    // middle of its visible part.
    QCoro::Task<void> hover(QWidget *widget);
    QCoro::Task<void> hover(QWidget *widget, QPoint at);
    QCoro::Task<void> parkPointer();
    QCoro::Task<void> press();
    QCoro::Task<void> release();
    QCoro::Task<void> click(QWidget *widget);
    QCoro::Task<void> click(QWidget *widget, QPoint at);
    // A click of that X button (1 left, 3 right) at a place on the screen, in Qt's global coordinates, for
    // what is no widget of the scene (a tray icon).
    QCoro::Task<void> clickScreen(QPoint global, int button = 1);
    // Wheel steps over the widget: positive scrolls down.
    QCoro::Task<void> wheel(QWidget *widget, int steps);
    QCoro::Task<void> type(const QString &text);
    // A key by its X name: "Tab", "Escape", "Down".
    QCoro::Task<void> key(const QString &name);
    // Resizes the top-level window through the window manager and waits until it has that size.
    QCoro::Task<void> resizeWindow(QWidget *window, QSize size);
    // Waits until the window has that size; one that keeps another size is a failure of the scene.
    QCoro::Task<void> expectSize(QWidget *window, QSize size);

    // Lets the application handle what came in and the X server receive the repaint.
    QCoro::Task<void> settle(std::chrono::milliseconds time = std::chrono::milliseconds(150));
    // Saves the screen under the scene's windows and open popups as "<name><suffix>.png"; `alsoShow` adds
    // a part of the screen that belongs to no window of the scene (a tray icon). It waits until every
    // window and popup of the scene is on the screen and painted and the screen's pixels have stopped
    // changing; a window or popup that stays one colour (a black menu), or a picture smaller than the
    // scene's windows, is a failure of the scene and no file is saved.
    QCoro::Task<void> capture(QString name, QRect alsoShow = {});

    // The scene now running, named in failures.
    void setScene(const QString &name) { m_scene = name; }
    // A failure of the scene now running: printed at once and counted.
    void fail(const QString &what);
    QStringList saved() const { return m_saved; }
    QStringList failures() const { return m_failures; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> xdotool(QStringList arguments);
    QPoint toScreen(QWidget *widget, QPoint at) const;
    // The scene's visible windows and open popups.
    QList<QWidget *> shownWindows() const;

    QDir m_output;
    QString m_suffix;
    QList<QPointer<QWidget>> m_windows;
    QStringList m_saved;
    QStringList m_failures;
    QString m_scene;
    // When the application last received input; settling waits until input has stopped coming.
    QElapsedTimer m_sinceInput;
    // When any widget last painted, and the top-level windows painted since they were last shown.
    QElapsedTimer m_sincePaint;
    QList<QPointer<QWidget>> m_painted;
};

} // namespace quorvel::screenshots
