#pragma once

#include "ui/controls/WellFrame.h"
#include "ui/kit/Fonts.h"

#include <functional>

class QMenu;

namespace quorvel::ui {

// The settings' menu control: the current choice and "chevron.up.chevron.down" in a well that lights
// up under the pointer. Field look: 12.5 px text, chevrons at the trailing edge, padding 9, at least 28
// high, as wide as offered up to 260, or up to the whole title when that is longer (the title is cut only
// where the place offered is too narrow for it). Compact look: 12 px medium, padding 10, at least 26 high and
// 120 wide, sized to its content. A click, Space or Return opens the menu, built anew each time, just
// under the control.
class SettingsMenuButton : public WellFrame {
    Q_OBJECT
public:
    SettingsMenuButton(const QString &title, bool isField, std::function<QMenu *()> items, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool isField() const { return m_field; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int fieldMaxWidth = 260;
    static constexpr int compactMinWidth = 120;

signals:
    void menuOpened(QMenu *menu);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void openMenu();
    double padding() const;
    // The width that shows the whole title.
    int idealWidth() const;
    double spacing() const;
    int minimumHeight() const;

    QString m_title;
    bool m_field;
    // 12.5 px in field look: drawn at its real size, which a widget font cannot be.
    ExactText m_text;
    std::function<QMenu *()> m_items;
    bool m_keyboardFocus = false;
};

} // namespace quorvel::ui
