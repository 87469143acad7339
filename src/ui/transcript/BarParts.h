#pragma once

#include "core/theme/Theme.h"
#include "ui/kit/Fonts.h"

#include <QWidget>

class QLabel;

namespace quorvel::ui {

// A symbol as a fixed-size picture in the accent colour (the notice's hand, the unsaved bar's mark).
QLabel *symbolLabel(const QString &symbol, double size, FontWeight weight, ThemeColor color, QWidget *parent = nullptr);

// A strip whose top edge carries the 1-px separator line (the accessibility notice, the unsaved bar).
class SeparatedStrip : public QWidget {
    Q_OBJECT
public:
    explicit SeparatedStrip(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel::ui
