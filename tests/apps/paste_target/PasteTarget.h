#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QSocketNotifier;

// A window with a text field, a password field and a log. It reads commands from standard input, one
// a line, and writes what happens to standard output, one line each:
//   focus text | focus password   -> "focused text" / "focused password" once the field has focus
//   copy                          -> owns the clipboard with the five formats of sampleClipboard, then "copied"
//   copy-large N                  -> owns it with "small" as text, N bytes of largeData and N + 1 in a
//                                    second format, then "copied"
//   dump                          -> "clipboard <format> <base64 bytes>" per format, then "dump end"
// and on its own: "ready" once shown, "key code=<X keycode> mods=<ctrl+shift+alt+meta>" per key press,
// "text <field> <base64 utf-8>" whenever a field's text changes.
class PasteTarget : public QWidget {
    Q_OBJECT
public:
    PasteTarget();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void readCommands();
    void run(const QByteArray &command);
    void focus(QLineEdit *field, const char *name);
    void dumpClipboard();
    static void say(const QByteArray &line);

    QLineEdit *m_text;
    QLineEdit *m_password;
    QPlainTextEdit *m_log;
    QSocketNotifier *m_input;
    QByteArray m_pending;
    bool m_announced = false;
};
