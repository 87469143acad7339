#include "ui/settings/TopicScroll.h"

#include "core/theme/Theme.h"
#include "ui/controls/LayoutConstants.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QVBoxLayout>

namespace quorvel::ui {

TopicScroll::TopicScroll(QWidget *parent)
    : QScrollArea(parent), m_column(nullptr), m_fade(new QGraphicsOpacityEffect(this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);

    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(layout::contentInset, 2, layout::contentInset, 24);
    m_column->setSpacing(0);
    m_column->addStretch(1);
    setWidget(page);

    viewport()->setGraphicsEffect(m_fade);
    updateFade();
}

void TopicScroll::addBlock(QWidget *block)
{
    // Before the closing stretch, so a short page keeps its blocks at the top.
    m_column->insertWidget(m_column->count() - 1, block);
}

void TopicScroll::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateFade();
}

void TopicScroll::updateFade()
{
    const double height = viewport()->height();
    const BottomFadeMask mask = bottomFadeMask(fadeHeight);
    QLinearGradient gradient(0, 0, 0, height);
    if (height > 0) {
        const double fadeStart = std::max(0.0, (height - fadeHeight) / height);
        gradient.setColorAt(0, QColor(0, 0, 0, int(255 * mask.opacityAt(0, height))));
        gradient.setColorAt(fadeStart, QColor(0, 0, 0, int(255 * mask.opacityAt(height - fadeHeight, height))));
        gradient.setColorAt(1, QColor(0, 0, 0, int(255 * mask.opacityAt(height, height))));
    }
    m_fade->setOpacityMask(QBrush(gradient));
}

} // namespace quorvel::ui
