#pragma once

#include "core/theme/Theme.h"
#include "ui/controls/PlainButton.h"

#include <functional>

class QMenu;

namespace quorvel::ui {

// A button that opens a menu built anew on every click, so that the menu always shows the current
// state: the caller's label and a "chevron.down" (8 px bold, secondary) on a capsule 26 high with the
// given horizontal padding, sized to its content. The menu pops up 4 px below the button's bottom-left
// corner; the button never waits for it (the menu deletes itself when it closes).
class CapsuleMenuButton : public PlainButton {
    Q_OBJECT
public:
    CapsuleMenuButton(QWidget *label, std::function<QMenu *()> menu, double horizontalPadding,
                      QWidget *parent = nullptr);

    QWidget *label() const { return m_label; }
    ThemeColor fillColor() const;

    // Where the menu's top-left corner goes, in global coordinates.
    QPoint menuPosition() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int capsuleHeight = 26;
    static constexpr int spacing = 6;
    static constexpr int menuGap = 4;

signals:
    // Each new menu, right after it popped up.
    void menuOpened(QMenu *menu);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openMenu();
    QRectF chevronRect() const;

    QWidget *m_label;
    std::function<QMenu *()> m_menu;
    double m_padding;
    bool m_menuOpen = false;
};

} // namespace quorvel::ui
