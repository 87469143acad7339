#pragma once

#include <QLabel>

namespace quorvel::ui {

// A wrapped, selectable text that shows at most `maximumLines` lines in the width it gets; the rest is
// cut at the end of the last line with "…". The full text is kept and laid out again on every resize.
class ClampedText : public QLabel {
    Q_OBJECT
public:
    ClampedText(int maximumLines, QWidget *parent = nullptr);

    QString fullText() const { return m_full; }
    void setFullText(const QString &text);
    int maximumLines() const { return m_maximumLines; }
    // Shows the whole text as the tool tip while it is cut.
    void setWholeTextTip(bool on);

    // The text shown for `text` in `width` px with `font`: whole when it fits in the lines, else its first
    // lines with the last one cut and ended by "…".
    static QString clamp(const QString &text, const QFont &font, int width, int lines);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QString m_full;
    int m_maximumLines;
    bool m_wholeTextTip = false;
};

} // namespace quorvel::ui
