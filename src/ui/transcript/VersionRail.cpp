/*
 * Draws the version column as a stack of RailDot buttons over a painted line. show compares what
 * it would show with the state it last showed; on a change it destroys the dots and creates them
 * again. placeDots then positions them on the same grid of topSpace, cellHeight and segmentHeight
 * that sizeHint and paintEvent use for the height and the connecting segments. A dot's click goes
 * to the controller's selectVersion with that version's id.
 */
#include "ui/transcript/VersionRail.h"

#include "core/theme/Theme.h"
#include "engine/session/DictationController.h"
#include "ui/kit/ThemeColors.h"
#include "ui/transcript/SplitLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace quorvel::ui {

RailDot::RailDot(bool selected, bool pending, const QString &help, QWidget *parent)
    : PlainButton(parent), m_selected(selected), m_pending(pending)
{
    setToolTip(help);
    setAccessibleName(help);
    // A pending dot is disabled, so it never emits clicked.
    setEnabled(!pending);
    setFixedSize(sizeHint());
    // The dot repaints on every hover change, because dotColor reads isHovered.
    connect(this, &PlainButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

QColor RailDot::dotColor() const
{
    if (m_selected)
        return toQColor(Theme::accent);
    return toQColor(isHovered() ? Theme::text : Theme::railDot);
}

void RailDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The dot is 9 px wide when selected and 5 px otherwise; the radius passed below is half of
    // that.
    const double diameter = m_selected ? 9 : 5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
    if (m_pending) {
        // The ring is drawn inside a 15-px frame; it is taller than the cell and left unclipped by the
        // cell, which the widget's 18-px height allows.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(toQColor(Theme::accent, 0.5), 1));
        painter.drawEllipse(centre, 7, 7);
    }
    QPainterPath shape;
    // The focus ring follows a 16-px circle, wider than the pending ring's 14 px.
    shape.addEllipse(centre, 8, 8);
    paintFocusRing(painter, shape);
}

VersionRail::VersionRail(DictationController &dictation, QWidget *parent) : QWidget(parent), m_dictation(dictation)
{
    setFixedWidth(railWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void VersionRail::show(const Transcript &record, bool jobRunning)
{
    // Only the versions, the selected id and jobRunning are compared; any other change to the
    // record leaves the dots as they are.
    Shown shown{record.versions, record.selectedVersionID, jobRunning};
    if (m_shown == shown)
        return;
    m_shown = shown;
    // The old dots are deleted, not hidden, so pointers from an earlier dots() call go stale after
    // a rebuild.
    qDeleteAll(m_dots);
    m_dots.clear();
    if (jobRunning) {
        // Clicking the running rewrite's dot does nothing: it is disabled.
        m_dots << new RailDot(true, true, QStringLiteral("Обрабатываю…"), this);
    }
    const QPointer<DictationController> model(&m_dictation);
    for (auto version = record.versions.crbegin(); version != record.versions.crend(); ++version) {
        // While a job runs, no version dot is selected; the pending dot on top has the selected
        // look instead.
        const bool selected = record.selectedVersionID == version->id && !jobRunning;
        auto *dot = new RailDot(selected, false, split::railHelp(*version), this);
        // The id is copied out, so the lambda does not refer to the record after show returns.
        const QUuid id = version->id;
        connect(dot, &QAbstractButton::clicked, this, [model, id] {
            if (model)
                model->selectVersion(id);
        });
        m_dots << dot;
    }
    placeDots();
    // Children created after their parent is already shown stay hidden until they are shown
    // explicitly.
    for (RailDot *dot : m_dots)
        dot->setVisible(true);
    updateGeometry();
    update();
}

void VersionRail::placeDots()
{
    int y = topSpace;
    for (RailDot *dot : m_dots) {
        // Each dot is centred across the 22-px rail. Subtracting hitMargin places the 18-px dot so
        // that its 12-px cell starts 3 px below the dot's top. The first dot's y is 9, so it moves
        // to 6; each following row starts 16 px lower.
        dot->move((railWidth - dot->width()) / 2, y - hitMargin);
        y += cellHeight + segmentHeight;
    }
}

QSize VersionRail::sizeHint() const
{
    const int rows = int(m_dots.size());
    // Three dots give 9 + 3·12 + 2·4 + 40 = 93 px. With none, std::max keeps the segment count
    // from going negative, giving 9 + 40 = 49.
    return QSize(railWidth, topSpace + rows * cellHeight + std::max(rows - 1, 0) * segmentHeight + lineHeight);
}

void VersionRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The 1-px line runs from 10.5 to 11.5, so it is centred on the rail's middle at 11.
    const double x = railWidth / 2.0 - 0.5;
    int y = topSpace;
    for (qsizetype row = 0; row < m_dots.size(); ++row) {
        y += cellHeight;
        // Segments join the dots; none follows the oldest version.
        if (row + 1 < m_dots.size()) {
            painter.fillRect(QRectF(x, y, 1, segmentHeight), toQColor(Theme::rail));
            y += segmentHeight;
        }
    }
    // The fade starts where the last cell ends; with no dots it starts at topSpace.
    QLinearGradient fade(0, y, 0, y + lineHeight);
    fade.setColorAt(0, toQColor(Theme::rail));
    fade.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(x, y, 1, lineHeight), fade);
}

} // namespace quorvel::ui
