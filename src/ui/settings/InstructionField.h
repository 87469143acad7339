#pragma once

#include "ui/kit/DelayedCalls.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <chrono>

namespace quorvel::ui {

class AccentCaret;

// The plain-text editor inside the instruction field. Escape is not its to handle: it goes to the
// window, whose Escape handling runs (the floating panel's `onEscape`).
class InstructionTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit InstructionTextEdit(QWidget *parent = nullptr);

    // Space on both sides that does not scroll.
    void setHorizontalInset(int pixels)
    {
        m_horizontalInset = pixels;
        setViewportMargins(pixels, 0, pixels, 0);
    }
    int horizontalInset() const { return m_horizontalInset; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AccentCaret *m_caret;
    int m_horizontalInset = 0;
};

// The field in which the user writes a custom mode's instruction: plain text at 12.5 px on the field
// fill (radius 7), the text inset 9 px from the sides and 7 px from the top, with the placeholder
// standing where the first line will; 110 to 180 px high, growing with its text and then scrolling
// without a scroll bar. Every edit (undo and redo included) is reported by `textEdited`. Undo takes back
// only what the user did: a text set from outside (a mode being loaded) is no undo step and starts the
// history afresh, and a change made in answer to an edit (a cut to the limit) is one undo step with that
// edit. Made with `takesFocus`, it takes the keyboard 0.08 s later, the caret after the last character.
class InstructionField : public QWidget {
    Q_OBJECT
public:
    explicit InstructionField(bool takesFocus, DelayedCalls &calls = DelayedCalls::system(), QWidget *parent = nullptr);

    QString text() const;
    // Shows `text` unless it is already shown (so a typed text is never set again under the caret).
    // Never an undo step of its own: undo cannot take the program's text away.
    void setText(const QString &text);
    InstructionTextEdit *editor() const { return m_editor; }

    static QString placeholder();

    static constexpr int minimumHeight = 110;
    static constexpr int maximumHeight = 180;
    static constexpr int insetX = 4;
    static constexpr int insetY = 7;
    // The text's own padding inside its line, on top of the inset.
    static constexpr int linePadding = 5;
    static constexpr double cornerRadius = 7;
    static constexpr double fontSize = 12.5;
    static constexpr std::chrono::milliseconds focusDelay{80};

signals:
    void textEdited(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void takeKeyboard();
    void fitHeight();
    int wantedHeight() const;

    InstructionTextEdit *m_editor;
    bool m_settingText = false;
    bool m_reportingEdit = false;
    bool m_fitting = false;
};

} // namespace quorvel::ui
