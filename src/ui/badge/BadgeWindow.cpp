/*
 * Implements the badge surface as a frameless, input-transparent tool window that paints through
 * badge_art. A kind or label change on the BadgeState swaps the pill title and starts a 250 ms
 * cross-fade. An appearance change restarts the clock that pulseAt and spinAt read. A 16 ms timer
 * repaints only while the kind animates and the window is shown; freezeAnimationAt stops it and
 * pins the clock. Without a compositor, updateShape cuts the window to a pixel mask of the disc
 * and pills, and paintEvent draws the mask's outline itself.
 */
#include "ui/badge/BadgeWindow.h"

#include "engine/badge/BadgePlacement.h"
#include "ui/badge/BadgeArt.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVariantAnimation>

namespace quorvel {

namespace {

using Kind = BadgeState::Kind;

// The pill's titles cross-fade over this time.
constexpr int pillFadeMs = 250;
// Frames of the pulse and the arc.
constexpr int frameMs = 16;

} // namespace

// m_fade drives the window's opacity property for fadeOut; m_pillFade runs from 0 to 1 and
// paintEvent reads it as the cross-fade progress.
BadgeWindow::BadgeWindow(const BadgeState &state, bool translucent)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint),
      m_state(&state), m_translucent(translucent), m_fade(new QPropertyAnimation(this, "windowOpacity", this)),
      m_pillFade(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(badgeSize);
    if (m_translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, badge_art::color(Theme::background));
        setPalette(colours);
        setAutoFillBackground(true);
    }

    m_frames.setInterval(frameMs);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_pillFade->setStartValue(0.0);
    m_pillFade->setEndValue(1.0);
    m_pillFade->setDuration(pillFadeMs);
    m_pillFade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_pillFade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Once the fade ends the old title is dropped and the mask shrinks back to the new pill alone;
    // during the fade it covers both.
    connect(m_pillFade, &QVariantAnimation::finished, this, [this] {
        m_previousPill.reset();
        updateShape();
    });

    connect(&state, &BadgeState::appearanceChanged, this, &BadgeWindow::appearanceChanged);
    connect(&state, &BadgeState::kindChanged, this, [this] {
        pillChanged();
        updateTicking();
        update();
    });
    connect(&state, &BadgeState::labelChanged, this, &BadgeWindow::pillChanged);
    m_pill = state.showsPill() ? state.label() : std::nullopt;
    m_shownFor.start();
    updateShape();
}

BadgeWindow::~BadgeWindow() = default;

void BadgeWindow::show()
{
    QWidget::show();
    // Ticking is updated after showing because updateTicking only starts frames for a visible
    // window.
    raise();
    updateTicking();
}

void BadgeWindow::hide()
{
    m_fade->stop();
    QWidget::hide();
    updateTicking();
}

bool BadgeWindow::isVisible() const
{
    return QWidget::isVisible();
}

void BadgeWindow::move(QPoint topLeft)
{
    if (pos() != topLeft)
        QWidget::move(topLeft);
}

void BadgeWindow::setOpacity(double opacity)
{
    // Stops any fade first, else its next step would overwrite the opacity set here.
    m_fade->stop();
    setWindowOpacity(opacity);
}

void BadgeWindow::fadeOut(std::chrono::milliseconds duration)
{
    m_fade->stop();
    m_fade->setStartValue(windowOpacity());
    m_fade->setEndValue(0.0);
    m_fade->setDuration(int(duration.count()));
    m_fade->start();
}

QPoint BadgeWindow::pointerPosition() const
{
    return QCursor::pos();
}

std::optional<QRect> BadgeWindow::availableGeometryAt(QPoint point) const
{
    // The first screen whose full geometry holds the point gives its available area; a point on no
    // screen gives nullopt.
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->geometry().contains(point))
            return screen->availableGeometry();
    return std::nullopt;
}

void BadgeWindow::freezeAnimationAt(qint64 ms)
{
    m_frozenAt = ms;
    // A frozen picture has no cross-fade: the old title is dropped and the new one shows at full
    // opacity.
    m_pillFade->stop();
    m_previousPill.reset();
    updateTicking();
    update();
}

// A new appearance puts a new disc on screen: its pulse or turn starts from the beginning.
void BadgeWindow::appearanceChanged()
{
    m_shownFor.restart();
    update();
}

void BadgeWindow::pillChanged()
{
    if (!m_state)
        return;
    const std::optional<QString> pill = m_state->showsPill() ? m_state->label() : std::nullopt;
    // An unchanged title, or no pill before and after, starts no fade and leaves the mask alone.
    if (pill == m_pill)
        return;
    m_previousPill = m_pill;
    m_pill = pill;
    m_pillFade->stop();
    // While frozen the new title replaces the old one at once.
    if (m_frozenAt)
        m_previousPill.reset();
    else
        m_pillFade->start();
    updateShape();
    update();
}

void BadgeWindow::updateShape()
{
    if (m_translucent)
        return;
    QPainterPath shape;
    shape.addEllipse(QRectF(0, 0, badge_art::discSize, badge_art::discSize));
    const QFont font = badge_art::pillFont(this->font());
    for (const std::optional<QString> &pill : {m_pill, m_previousPill}) {
        if (!pill)
            continue;
        const QRectF rect = badge_art::pillRect(*pill, font, width());
        shape.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    }
    // The shape as whole pixels: a pixel belongs to the window when the shape covers at least half of
    // it, which keeps the outline symmetric (a polygon rounded to whole points is not).
    QImage coverage(size(), QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, Qt::black);
    }
    m_shape = QImage(size(), QImage::Format_Mono);
    // Index 1 is black, which a bitmap counts as inside the mask.
    m_shape.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    m_shape.fill(0);
    for (int y = 0; y < coverage.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(coverage.constScanLine(y));
        for (int x = 0; x < coverage.width(); ++x)
            m_shape.setPixel(x, y, qAlpha(line[x]) >= 128 ? 1 : 0);
    }
    setMask(QBitmap::fromImage(m_shape));
    m_outline = outlineOf(m_shape);
}

QRegion BadgeWindow::outlineOf(const QImage &shape)
{
    // The pixels of the shape with a neighbour outside it.
    const auto inside = [&shape](int x, int y) {
        // Pixels past the image's edge count as outside, so a shape pixel on the window border is
        // part of the outline.
        return x >= 0 && y >= 0 && x < shape.width() && y < shape.height() && shape.pixelIndex(x, y) == 1;
    };
    QRegion outline;
    for (int y = 0; y < shape.height(); ++y) {
        for (int x = 0; x < shape.width(); ++x) {
            // Only the four direct neighbours are tested, so a pixel touching the outside only
            // diagonally is not part of the outline.
            if (inside(x, y) && !(inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1)))
                outline += QRect(x, y, 1, 1);
        }
    }
    return outline;
}

void BadgeWindow::updateTicking()
{
    // Only the recording dot and the processing arc move; other kinds, and a hidden or frozen
    // window, need no frames.
    const bool animated = m_state && (m_state->kind() == Kind::recording || m_state->kind() == Kind::processing);
    if (animated && QWidget::isVisible() && !m_frozenAt)
        m_frames.start();
    else
        m_frames.stop();
}

qint64 BadgeWindow::animationMs() const
{
    return m_frozenAt.value_or(m_shownFor.elapsed());
}

void BadgeWindow::paintEvent(QPaintEvent *)
{
    if (!m_state)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qint64 ms = animationMs();
    if (!m_translucent) {
        // Without a compositor the window is cut to whole pixels: the plate fills the cut shape, and its
        // edge follows the cut pixel by pixel, so the outline is even instead of a soft edge clipped
        // into steps.
        painter.fillRect(rect(), badge_art::color(Theme::background));
    }
    // The shadow flag is m_translucent: without a compositor paintPlate skips shadow and edge, and
    // the pixel outline below takes the edge's place.
    badge_art::paintDisc(painter, m_state->kind(), badge_art::pulseAt(ms), badge_art::spinAt(ms), m_translucent);
    const QFont font = badge_art::pillFont(this->font());
    const double progress =
        m_pillFade->state() == QAbstractAnimation::Running ? m_pillFade->currentValue().toDouble() : 1.0;
    if (m_previousPill)
        badge_art::paintPill(painter, *m_previousPill, font, width(), 1 - progress, m_translucent);
    if (m_pill)
        badge_art::paintPill(painter, *m_pill, font, width(), progress, m_translucent);
    if (!m_translucent) {
        // Outline pixels are filled without antialiasing so they match the mask exactly.
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const QRect &pixel : m_outline)
            painter.fillRect(pixel, badge_art::color(Theme::rail));
    }
}

} // namespace quorvel
