/*
 * A flat button that shows a title and passes its URL to a LinkOpener on each click. Hovering
 * repaints it underlined in the text colour. Its size is the title plus one pixel on each side,
 * which holds the focus ring.
 */
#include "ui/settings/LinkButton.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"
#include "ui/settings/LinkOpener.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel::ui {

LinkButton::LinkButton(const QString &title, QUrl url, LinkOpener &links, QWidget *parent)
    : PlainButton(parent), m_url(std::move(url)), m_links(links)
{
    setText(title);
    setFont(uiFont(titleSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The pointing hand while the pointer is over the link; Qt restores the arrow when it leaves.
    setCursor(Qt::PointingHandCursor);
    // Hover only changes painting, so a repaint is all it needs.
    connect(this, &PlainButton::hoverChanged, this, [this](bool) { update(); });
    // The opener's result is ignored: a refused or failed address leaves the button unchanged.
    connect(this, &QAbstractButton::clicked, this, [this] { m_links.open(m_url); });
}

QSize LinkButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The +2 matches the one-pixel inset of the text bounds in paintEvent.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height())) + 2);
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setUnderline(isHovered());
    painter.setFont(font);
    painter.setPen(toQColor(isHovered() ? Theme::text : Theme::secondary));
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.drawText(bounds, Qt::AlignCenter, text());
    QPainterPath ring;
    // The ring is inset 0.75 px, inside the one-pixel margin the text leaves, with corners of
    // radius 3.
    ring.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    paintFocusRing(painter, ring);
}

} // namespace quorvel::ui
