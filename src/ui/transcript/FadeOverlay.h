#pragma once

#include <QPixmap>
#include <QWidget>

#include <chrono>

namespace quorvel::ui {

class Transition;

// A picture of what a view showed a moment ago, laid over the view that replaces it and faded out: the
// opacity transition between the live caption and the split view. Clicks pass through it.
class FadeOverlay : public QWidget {
    Q_OBJECT
public:
    explicit FadeOverlay(QWidget *parent);

    // Covers `area` (in the parent's coordinates) with `picture` and fades it out over `duration`;
    // with a zero duration nothing is shown.
    void fadeOut(const QPixmap &picture, const QRect &area, std::chrono::milliseconds duration);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    Transition *m_opacity;
};

} // namespace quorvel::ui
