#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {
class PanelWindowHints;
}

namespace quorvel::ui {

// The application's one floating panel window: frameless, above other windows, on every desktop, out
// of the taskbar and pager. It shows without taking the keyboard (`show()` leaves the keyboard with
// the application the user works in) and takes it when asked (`takeKeyboard`). Its background moves
// it and its edges resize it, since it has no frame. Escape anywhere in it calls `onEscape` and does
// nothing else; its single-line fields draw their caret and selection in the accent, other text views
// keep their own colours. It is translucent, with rounded corners, only when a compositor can show
// what is behind it; otherwise it is an opaque square with a 1-px hairline along its edge, so that its
// edge stays visible on a dark desktop.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    explicit FloatingPanel(QWidget *parent = nullptr);
    ~FloatingPanel() override;

    // Set by the panel controller; nothing happens on Escape while it is empty.
    std::function<void()> onEscape;

    // The panel's Escape handling, also for text views that pass Escape on.
    void cancelOperation();
    // Shows the panel if needed and makes it the window that receives the keyboard.
    void takeKeyboard();
    // From now on the window manager is told that the panel does not take the keyboard, so a click on a
    // button or on the background leaves it with the application the user works in; `takeKeyboard` lifts
    // that until the panel loses the keyboard or hides. Called before the panel is first shown.
    void refuseKeyboardUntilAsked();
    bool refusesKeyboardUntilAsked() const { return m_refusesKeyboard; }

    bool isTranslucent() const { return m_translucent; }
    // The colour the panel shows behind its content: the background tint at its alpha when
    // translucent, else the opaque background.
    QColor backdrop() const;

    void setVisible(bool visible) override;

    // Width of the band along the edges that resizes the panel.
    static constexpr int resizeBand = 6;
    static constexpr double cornerRadius = 12;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void styleFocusedField(QWidget *now);
    void setAcceptsKeyboard(bool accepts);
    Qt::Edges edgesAt(QPoint pos) const;

    std::shared_ptr<PanelWindowHints> m_hints;
    QMetaObject::Connection m_focusWatch;
    bool m_translucent = false;
    bool m_refusesKeyboard = false;
    // A move by hand where the window system cannot move the window itself.
    std::optional<QPoint> m_dragOffset;
};

// The window-manager hints of the running window system, or none (offscreen, Wayland without X).
std::shared_ptr<PanelWindowHints> panelWindowHints();

} // namespace quorvel::ui
