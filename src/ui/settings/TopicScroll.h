#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace quorvel::ui {

class BottomFade;

// The scrolling body of a settings page: its blocks in a column without spacing, padded 20 left and
// right, 2 above and 24 below, scrolling vertically without visible scroll bars (wheel, keyboard and
// touchpad still scroll). The visible area fades out over its lowest 28 px; the fade belongs to the
// visible area, so it stays in place while the content scrolls under it. The page is always exactly as
// wide as the visible area (never wider: what does not fit must wrap, elide or reflow) and as tall as its
// blocks need at that width, or the visible area when that is more; so it never scrolls past its end.
class TopicScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit TopicScroll(QWidget *parent = nullptr);

    // Appends a block below the others; the page owns it.
    void addBlock(QWidget *block);
    QWidget *content() const { return widget(); }
    // The fade painted over the bottom of the visible area.
    BottomFade *fade() const { return m_fade; }

    static constexpr int fadeHeight = 28;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Sizes the page to the visible width and the height its blocks need there.
    void fitPage();

    QVBoxLayout *m_column;
    BottomFade *m_fade;
};

} // namespace quorvel::ui
