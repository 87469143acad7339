#pragma once

#include "ui/kit/Motion.h"

#include <QWidget>

namespace quorvel::ui {

// Four placeholder bars (full, 92 %, 97 % and 60 % of the width, 12 px high, 11 px apart, radius 4)
// that stand for a text being rewritten. While shown they pulse between the hover and the selected
// fill, one ease-in-out swing each 0.9 s.
class SkeletonText : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonText(QWidget *parent = nullptr);

    bool isPulsing() const { return m_pulse.isRunning(); }
    // 0 shows the dim fill, 1 the bright one.
    double phase() const { return m_pulse.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double fractions[] = {1.0, 0.92, 0.97, 0.6};
    static constexpr int barHeight = 12;
    static constexpr int barSpacing = 11;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Pulse m_pulse;
};

} // namespace quorvel::ui
