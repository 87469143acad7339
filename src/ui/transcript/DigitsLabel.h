#pragma once

#include "core/theme/Theme.h"
#include "ui/kit/Fonts.h"

#include <QWidget>

namespace quorvel::ui {

// One line of secondary text whose digits all have the same width (times, durations, counts), so
// that the line does not jitter while the numbers change; cut with "…" when it does not fit.
class DigitsLabel : public QWidget {
    Q_OBJECT
public:
    DigitsLabel(double size, ThemeColor color, double opacity = 1, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont m_font;
    TabularDigits m_digits;
    ThemeColor m_color;
    double m_opacity;
    QString m_text;
};

} // namespace quorvel::ui
