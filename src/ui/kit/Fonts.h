#pragma once

#include <QFont>
#include <QString>

#include <functional>

class QPainter;
class QRectF;

namespace quorvel::ui {

enum class FontWeight { regular, medium, semibold, bold };

// The interface font: Inter (Debian fonts-inter, every weight and Cyrillic), at a size given in logical
// pixels. Qt 6.4 rounds a font's pixel size to a whole pixel when it loads the font (12.5 loads as 13,
// 10.5 as 11), so text that Qt's own widgets draw (labels, line edits, the instruction field) shows at
// the whole size; text our controls paint themselves goes through `ExactText`, which draws it at its
// real size.
QFont uiFont(double pixels, FontWeight weight = FontWeight::regular);

// Text painted at a size with a fraction, which a QFont cannot load (see `uiFont`): the font is loaded
// at twice the size and drawn under a painter scaled by one half, so the glyphs are rasterised at the
// exact size; metrics are the doubled font's, halved. Whole sizes draw exactly like `uiFont`.
class ExactText {
public:
    ExactText(double pixels, FontWeight weight = FontWeight::regular);

    double pixels() const { return m_pixels; }
    double width(const QString &text) const;
    double ascent() const;
    double descent() const;
    double height() const;
    QString elided(const QString &text, double width) const;
    // Draws the text with its baseline starting at `origin`, in the painter's pen.
    void draw(QPainter &painter, QPointF origin, const QString &text) const;

private:
    double m_pixels;
    double m_scale;
    QFont m_font;
};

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
