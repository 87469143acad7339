#pragma once

#include <QWidget>

namespace quorvel::ui {

// The small key cap beside a mode: its digit (or "Esc") at 11 px semibold with digits of equal width,
// the text colour at 0.82, at least 30 wide, padded 2 above and below, on the field fill with a
// hairline border (radius 6). A label only: no action, no focus.
class ModeKey : public QWidget {
    Q_OBJECT
public:
    explicit ModeKey(const QString &label, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int minimumWidth = 30;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
};

} // namespace quorvel::ui
