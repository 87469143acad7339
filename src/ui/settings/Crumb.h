#pragma once

#include "ui/controls/PlainButton.h"

#include <functional>

namespace quorvel::ui {

// A step back in the settings header: the title at 12 px medium, secondary (the text colour under the
// pointer), padded 6 on each side, 24 high, on the hover fill (radius 6) under the pointer.
class Crumb : public PlainButton {
    Q_OBJECT
public:
    Crumb(const QString &title, std::function<void()> action, QWidget *parent = nullptr);

    QString title() const { return text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double paddingX = 6;
    static constexpr int height = 24;
    static constexpr double cornerRadius = 6;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel::ui
