#pragma once

#include "ui/kit/Motion.h"

#include <QWidget>

namespace quorvel::ui {

// The placeholder of a check that runs: three bars 12 px high (radius 4), 100 %, 92 % and 60 % of the
// width, 11 px apart, pulsing between white at 0.05 (dim) and 0.1, 0.9 s each way, for as long as they
// are on screen.
class CheckSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit CheckSkeleton(QWidget *parent = nullptr);

    // The bars' white opacity now.
    double barOpacity() const;
    bool isPulsing() const { return m_pulse.isRunning(); }

    static constexpr int barHeight = 12;
    static constexpr int spacing = 11;
    static constexpr double cornerRadius = 4;
    static constexpr double dimOpacity = 0.05;
    static constexpr double brightOpacity = 0.1;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Pulse m_pulse;
};

} // namespace quorvel::ui
