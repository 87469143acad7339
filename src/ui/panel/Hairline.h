#pragma once

#include <QWidget>

namespace quorvel::ui {

// The 1-px separator line in the theme's separator colour, beside the sidebar and under the header.
class Hairline : public QWidget {
    Q_OBJECT
public:
    explicit Hairline(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel::ui
