#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;

namespace quorvel::ui {

// Fades out what scrolls under the lowest `height` px of a scroll area's visible area. It is painted,
// not an effect: a widget of its own lies over the bottom of the viewport (clicks and the wheel pass
// through it) and paints, after the content, a gradient that turns the content into the window's
// backdrop from top to bottom. A graphics effect over text that changes repaints from a stale cache
// (an old placeholder beside typed text, a darkened copy of the content after scrolling); a painted
// gradient is drawn again with everything under it.
class BottomFade : public QWidget {
    Q_OBJECT
public:
    BottomFade(QAbstractScrollArea *area, int height);

    int fadeHeight() const { return m_height; }
    // A short area gives its fade less room (none at 0), so that the text above it stays readable.
    void setFadeHeight(int height);
    // What the content fades into: the colour the window shows behind it. By default the floating
    // panel's background (translucent when the panel is), else the window's own background colour.
    QColor backdrop() const;
    void setBackdrop(const QColor &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QPointer<QAbstractScrollArea> m_area;
    int m_height;
    std::optional<QColor> m_backdrop;
};

} // namespace quorvel::ui
