#pragma once

#include "ui/controls/PlainButton.h"
#include "ui/kit/Motion.h"

namespace quorvel::ui {

// A small on/off switch of the settings: a capsule track with a round knob, the track in the secondary
// colour while on and the field fill while off; the knob slides over 0.18 s. A click or Space does not
// flip it: it asks for the other value (`flipRequested`), and the owner shows what the model then holds,
// so the switch never shows a value the model refused. Disabled it is drawn at 0.4.
class SettingsSwitch : public PlainButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    // Shows the model's value, sliding the knob when it changes.
    void setOn(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int trackWidth = 30;
    static constexpr int trackHeight = 17;

signals:
    void flipRequested(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    bool m_on = false;
    Transition m_knob;
};

} // namespace quorvel::ui
