#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QLineEdit;

namespace quorvel::ui {

// Draws a line edit's caret in the accent colour. Qt paints a line edit's caret in its text colour and
// has no caret colour of its own, so the interface style gives a marked line edit a caret of zero width
// and this filter paints one after the line edit has painted itself, blinking at the desktop's rate.
// Under a style that does not hide the built-in caret it does nothing, so there are never two carets.
class AccentCaret : public QObject {
    Q_OBJECT
public:
    // Idempotent; the caret lives as long as the line edit.
    static void attach(QLineEdit *edit);
    static bool isAttached(const QLineEdit *edit);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit AccentCaret(QLineEdit *edit);
    void restartBlink();
    void paintCaret();
    QRectF caretRect() const;

    QPointer<QLineEdit> m_edit;
    QTimer m_blink;
    bool m_visible = true;
};

} // namespace quorvel::ui
