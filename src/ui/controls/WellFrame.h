#pragma once

#include "core/theme/Theme.h"

#include <QWidget>

namespace quorvel::ui {

// A rounded well behind its content: the well fill while active or under the pointer (also when
// disabled), else the field fill. Its layout holds the content; it tracks the pointer itself.
class WellFrame : public QWidget {
    Q_OBJECT
public:
    explicit WellFrame(double cornerRadius, QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isHovered() const { return m_hover; }
    // Held down (or showing its menu): a step brighter than active.
    bool isPressed() const { return m_pressed; }
    void setPressed(bool pressed);
    ThemeColor fillColor() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    bool m_active = false;
    bool m_hover = false;
    bool m_pressed = false;
};

} // namespace quorvel::ui
