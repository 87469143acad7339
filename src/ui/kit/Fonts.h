#pragma once

#include <QFont>
#include <QString>

#include <functional>

class QPainter;
class QRectF;

namespace quorvel::ui {

enum class FontWeight { regular, medium, semibold, bold };

// The interface font: Inter (Debian fonts-inter, every weight and Cyrillic), at a size given in logical
// pixels, fractions included (10.5, 11.5, 12.5 are real sizes, not rounded).
QFont uiFont(double pixels, FontWeight weight = FontWeight::regular);

// The family the interface asks for.
QString uiFontFamily();

// Makes the interface font the application's default (13 px regular). Call once the application
// object exists.
void installApplicationFont();

// Digits of equal width for times and counts. Qt 6.4 cannot switch on the font's "tnum" feature, so each
// digit is set in a cell as wide as the widest digit and centred in it; other characters keep their own
// advance.
class TabularDigits {
public:
    explicit TabularDigits(const QFont &font);

    double width(const QString &text) const;
    // Draws the text on its baseline at `origin`, left to right.
    void draw(QPainter &painter, QPointF origin, const QString &text) const;
    // Draws the text centred (both ways) in `rect`.
    void drawCentered(QPainter &painter, const QRectF &rect, const QString &text) const;

private:
    static void forEachRun(const QString &text, const std::function<void(const QString &, bool)> &visit);

    QFont m_font;
    double m_digitWidth = 0;
};

} // namespace quorvel::ui
