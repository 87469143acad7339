#pragma once

#include <QWidget>

namespace quorvel::ui {

// The 1-px line in the separator colour that stands beside the topic column and under the headers.
class SeparatorLine : public QWidget {
    Q_OBJECT
public:
    explicit SeparatorLine(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel::ui
