#pragma once

#include <QWidget>

class QLineEdit;

namespace quorvel::ui {

// The chrome of a single-line text field of the panel: 12.5 px text, 9 px inside at the left and right,
// 28 px high, on a rounded field-fill rectangle, with the label drawn in the secondary colour while the
// field is empty (clicks reach the field through it). The field is announced by the label also while
// it holds text.
class PlaceholderField : public QWidget {
    Q_OBJECT
public:
    // Takes `field` as its child; `label` names it.
    PlaceholderField(const QString &label, QLineEdit *field, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QString label() const { return m_label; }
    // Whether the label is drawn now (the field is empty).
    bool showsLabel() const;

    static constexpr int height = 28;
    static constexpr int inset = 9;
    static constexpr double textSize = 12.5;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_label;
    QLineEdit *m_field;
};

} // namespace quorvel::ui
