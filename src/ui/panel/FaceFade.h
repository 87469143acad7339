#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <chrono>

class QGraphicsOpacityEffect;

namespace quorvel::ui {

class Transition;

// The cross-fade between two faces of the panel: a picture of the face going away fades out on top
// while the face coming in, live underneath, fades in. Transparent for the pointer, hidden when idle.
class FaceFade : public QWidget {
    Q_OBJECT
public:
    explicit FaceFade(QWidget *parent);

    // Fades `from` (a picture of the old face) out over `to` fading in; a zero duration just shows `to`.
    void start(const QPixmap &from, QWidget *to, std::chrono::milliseconds duration);
    bool isRunning() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void step(double progress);

    QPixmap m_from;
    QPointer<QWidget> m_to;
    QPointer<QGraphicsOpacityEffect> m_fadeIn;
    Transition *m_transition;
};

} // namespace quorvel::ui
