#pragma once

#include <QWidget>

class QLineEdit;

namespace quorvel::ui {

// A single-line text field of the panel with its label drawn inside while it is empty: 12.5 px text in
// the field look of every text field (28 px high, 9 px inside at the sides, the field fill, the accent
// ring with the keyboard focus), the label in the secondary colour. The field is announced by the label
// also while it holds text.
class PlaceholderField : public QWidget {
    Q_OBJECT
public:
    // Takes `field` as its child; `label` names it.
    PlaceholderField(const QString &label, QLineEdit *field, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QString label() const { return m_label; }
    // Whether the label is drawn now (the field is empty).
    bool showsLabel() const;

    static constexpr int fieldHeight = 28;
    static constexpr double textSize = 12.5;

private:
    QString m_label;
    QLineEdit *m_field;
};

} // namespace quorvel::ui
