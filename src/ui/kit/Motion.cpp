/*
 * Holds the process-wide animation durations and wraps QVariantAnimation in two helpers.
 * Transition keeps its current value itself and reports every step through its callback, so a new
 * animation starts from wherever the last one stopped. Pulse loops endlessly between 0 and 1,
 * recomputing each step from the animation's elapsed time with its own easing. paintCrossFade
 * blends two pixmaps by progress under the painter's existing opacity.
 */
#include "ui/kit/Motion.h"

#include <QPainter>
#include <QPixmap>

namespace quorvel::ui {

namespace {

MotionDurations &durations()
{
    // One instance for the process: setMotionDurations overwrites it, and references already taken
    // from motion() see the new values.
    static MotionDurations current;
    return current;
}

} // namespace

const MotionDurations &motion()
{
    return durations();
}

void setMotionDurations(const MotionDurations &values)
{
    durations() = values;
}

QEasingCurve easeOut()
{
    return QEasingCurve(QEasingCurve::OutCubic);
}

QEasingCurve easeInOut()
{
    return QEasingCurve(QEasingCurve::InOutQuad);
}

Transition::Transition(double initial, std::function<void(double)> onStep, QObject *parent)
    : QObject(parent), m_value(initial), m_onStep(std::move(onStep))
{
    m_animation.setEasingCurve(easeOut());
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { set(value.toDouble()); });
}

void Transition::animateTo(double target, std::chrono::milliseconds duration)
{
    m_animation.stop();
    // A zero duration, or a target equal to the current value, sets the value at once, so the
    // callback still fires once with the target.
    if (duration.count() <= 0 || target == m_value) {
        set(target);
        return;
    }
    // Starts from m_value, which the stopped animation may have left midway, so a retarget
    // continues without a jump.
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.setDuration(int(duration.count()));
    m_animation.start();
}

void Transition::jumpTo(double target)
{
    m_animation.stop();
    set(target);
}

void Transition::set(double value)
{
    m_value = value;
    if (m_onStep)
        m_onStep(value);
}

Pulse::Pulse(std::chrono::milliseconds period, std::function<void(double)> onStep, QObject *parent)
    : QObject(parent), m_onStep(std::move(onStep))
{
    // Out and back is one loop of twice the period; the curve is applied to each half by the key
    // values, so both directions ease in and out.
    m_animation.setDuration(int(2 * period.count()));
    m_animation.setLoopCount(-1);
    m_animation.setStartValue(0.0);
    // The key values make the raw value run linearly from 0 to 1 and back to 0; the easing is
    // applied in the step handler.
    m_animation.setKeyValueAt(0.5, 1.0);
    m_animation.setEndValue(0.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] {
        const int time = m_animation.currentTime();
        const int half = m_animation.duration() / 2;
        // Guards the division when the period is zero.
        if (half <= 0)
            return;
        // The animation's own value is ignored and progress is recomputed from time: with a 200 ms
        // period, time 100 gives 0.5, and time 300 gives 0.5 again on the way back.
        const double progress = time <= half ? double(time) / half : double(2 * half - time) / half;
        m_value = easeInOut().valueForProgress(progress);
        if (m_onStep)
            m_onStep(m_value);
    });
}

void Pulse::start()
{
    // A pulse with a zero period never starts, so no step ever fires.
    if (m_animation.duration() > 0)
        m_animation.start();
}

void Pulse::stop()
{
    m_animation.stop();
    // Stopping resets the value to 0 and tells the callback, so a stopped pulse is drawn at rest.
    m_value = 0;
    if (m_onStep)
        m_onStep(0);
}

void paintCrossFade(QPainter &painter, const QRectF &rect, const QPixmap &from, const QPixmap &to, double progress)
{
    const double saved = painter.opacity();
    // At progress 0 only from is drawn and at 1 only to; null pixmaps are skipped. With a saved
    // opacity of 0.8 at progress 0.25, from is drawn at 0.6 and to at 0.2.
    if (progress < 1 && !from.isNull()) {
        painter.setOpacity(saved * (1 - progress));
        painter.drawPixmap(rect, from, QRectF(from.rect()));
    }
    if (progress > 0 && !to.isNull()) {
        painter.setOpacity(saved * progress);
        painter.drawPixmap(rect, to, QRectF(to.rect()));
    }
    painter.setOpacity(saved);
}

bool Pulse::isRunning() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

} // namespace quorvel::ui
