#pragma once

#include "core/theme/Theme.h"
#include "ui/kit/Fonts.h"

#include <QWidget>

namespace quorvel::ui {

// One line of secondary text whose digits all have the same width (times, durations, counts), so
// that the line does not jitter while the numbers change; cut with "…" when it does not fit. A line of
// parts (a meta line: "09:30 · 1:01 · 12 слов") instead drops whole parts from its end until the rest
// fits, so no part is ever cut in half.
class DigitsLabel : public QWidget {
    Q_OBJECT
public:
    DigitsLabel(double size, ThemeColor color, double opacity = 1, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The text is a list of parts joined by `separator`; a line too long drops whole parts from its end.
    void setPartSeparator(const QString &separator);
    // The text as it is drawn at the label's width.
    QString shownText() const;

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
    QString m_separator;
};

} // namespace quorvel::ui
