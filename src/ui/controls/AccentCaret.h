#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace quorvel::ui {

// Draws a text field's caret in the accent colour. Qt paints a caret in the text colour and has no
// caret colour of its own, so the built-in caret is given zero width (through the interface style for
// a line edit, through the cursor width for a plain-text edit) and this filter paints one after the
// field has painted itself, blinking at the desktop's rate. Where the built-in caret cannot be hidden
// (another style) it does nothing, so there are never two carets.
class AccentCaret : public QObject {
    Q_OBJECT
public:
    // Idempotent; the caret lives as long as the field.
    static void attach(QLineEdit *edit);
    // A plain-text edit paints through its scroll area, which a filter cannot follow: its own
    // paintEvent calls paintCaret() last.
    static AccentCaret *attach(QPlainTextEdit *edit);
    static bool isAttached(const QWidget *field);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintCaret();

private:
    AccentCaret(QWidget *field, QWidget *canvas, std::function<QRectF()> caret, std::function<bool()> hidden);
    void restartBlink();

    QPointer<QWidget> m_field;
    QPointer<QWidget> m_canvas;
    std::function<QRectF()> m_caret;
    std::function<bool()> m_hidden;
    QTimer m_blink;
    bool m_visible = true;
};

} // namespace quorvel::ui
