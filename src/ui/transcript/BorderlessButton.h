#pragma once

#include "core/theme/Theme.h"
#include "ui/controls/PlainButton.h"

namespace quorvel::ui {

// A plain text button without a bezel ("Не сейчас", "Отмена"): its title at 12 px in the given colour,
// brighter while the pointer is over it. The title is its accessible name.
class BorderlessButton : public PlainButton {
    Q_OBJECT
public:
    BorderlessButton(const QString &title, ThemeColor color, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double titleSize = 12;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeColor m_color;
};

} // namespace quorvel::ui
