#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace quorvel::ui {

// A small indeterminate progress spinner in the accent colour: an open arc turning once a second while
// it is shown.
class MiniSpinner : public QWidget {
    Q_OBJECT
public:
    explicit MiniSpinner(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(side, side); }
    bool isSpinning() const { return m_turn.state() == QAbstractAnimation::Running; }

    static constexpr int side = 12;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation m_turn;
    double m_angle = 0;
};

} // namespace quorvel::ui
