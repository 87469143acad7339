#pragma once

#include "ui/kit/Motion.h"

#include <QWidget>

namespace quorvel::ui {

// The recording dot: an 8-px accent circle that swells from 0.7 to full size and back, eased, once per
// 1.2 s each way, for as long as it is shown. A new dot starts small.
class PulsingDot : public QWidget {
    Q_OBJECT
public:
    explicit PulsingDot(QWidget *parent = nullptr);

    // The dot's scale now: 0.7 to 1.
    double scale() const;
    bool isPulsing() const { return m_pulse.isRunning(); }

    QSize sizeHint() const override { return QSize(diameter, diameter); }

    static constexpr int diameter = 8;
    static constexpr double smallest = 0.7;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Pulse m_pulse;
};

} // namespace quorvel::ui
