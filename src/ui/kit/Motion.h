#pragma once

#include <QEasingCurve>
#include <QVariantAnimation>

#include <chrono>
#include <functional>

class QPainter;
class QPixmap;
class QRectF;

namespace quorvel::ui {

// The durations of the interface's animations, in one place so that tests can shorten them.
struct MotionDurations {
    std::chrono::milliseconds highlight{180};  // highlights, face and page switches, copy flash
    std::chrono::milliseconds frame{200};      // sidebar, status line, window frames
    std::chrono::milliseconds clearFlash{250}; // a copy flash going away, busy switches
    std::chrono::milliseconds recordingDot{1200};
    std::chrono::milliseconds placeholderBars{900};
};

const MotionDurations &motion();
// Tests set zero or short durations; the interface reads them when an animation starts.
void setMotionDurations(const MotionDurations &durations);

QEasingCurve easeOut();
QEasingCurve easeInOut();

// An ease-out move of one number from where it stands to `target`, e.g. a fill's opacity when a control
// is highlighted. `onStep` gets every value; a new target starts from the current value. With a zero
// duration it jumps.
class Transition : public QObject {
    Q_OBJECT
public:
    Transition(double initial, std::function<void(double)> onStep, QObject *parent = nullptr);

    double value() const { return m_value; }
    void animateTo(double target, std::chrono::milliseconds duration);
    void jumpTo(double target);

private:
    void set(double value);

    QVariantAnimation m_animation;
    double m_value;
    std::function<void(double)> m_onStep;
};

// A value that swings from 0 to 1 and back forever on an ease-in-out curve, one swing per `period`
// (the recording dot, the placeholder bars). It starts at 0 and runs while started.
class Pulse : public QObject {
    Q_OBJECT
public:
    Pulse(std::chrono::milliseconds period, std::function<void(double)> onStep, QObject *parent = nullptr);

    void start();
    void stop();
    bool isRunning() const;
    double value() const { return m_value; }

private:
    QVariantAnimation m_animation;
    double m_value = 0;
    std::function<void(double)> m_onStep;
};

// Draws `to` over `from` in `rect` as a cross-fade at `progress` (0 shows only `from`, 1 only `to`);
// a symbol being replaced or a face switching uses it with a Transition driving the progress.
void paintCrossFade(QPainter &painter, const QRectF &rect, const QPixmap &from, const QPixmap &to, double progress);

} // namespace quorvel::ui
