#pragma once

#include <QWidget>

class QPainter;
class QRectF;

namespace quorvel::ui {

// The shape behind key caps and mode keys: a rounded rectangle (radius 6) on the field fill, stroked
// inside its border with the 1-px hairline.
void paintKeyShape(QPainter &painter, const QRectF &bounds);

// A key cap label: the label at 15 px semibold, padded 8 x 3, on the field fill with a hairline border
// (radius 6). It takes no clicks; its label is its accessible name.
class Keycap : public QWidget {
    Q_OBJECT
public:
    explicit Keycap(const QString &label, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};

} // namespace quorvel::ui
