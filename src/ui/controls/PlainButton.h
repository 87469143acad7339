#pragma once

#include <QAbstractButton>

class QPainterPath;

namespace quorvel::ui {

// The base of the shared buttons: no bezel of its own, tracks the pointer, and takes the keyboard focus
// by Tab (Space presses it) with a focus ring drawn only when the focus came from the keyboard, as a
// Linux user expects of every control.
class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlainButton(QWidget *parent = nullptr);

    bool isHovered() const { return m_hover; }

signals:
    void hoverChanged(bool hover);

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Draws the keyboard focus ring around `shape` when the focus came from the keyboard.
    void paintFocusRing(QPainter &painter, const QPainterPath &shape) const;

private:
    void setHover(bool hover);

    bool m_hover = false;
    bool m_keyboardFocus = false;
};

} // namespace quorvel::ui
