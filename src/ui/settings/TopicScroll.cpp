#include "ui/settings/TopicScroll.h"

#include "ui/controls/BottomFade.h"
#include "ui/controls/LayoutConstants.h"

#include <QVBoxLayout>

namespace quorvel::ui {

TopicScroll::TopicScroll(QWidget *parent) : QScrollArea(parent), m_column(nullptr), m_fade(nullptr)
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

    m_fade = new BottomFade(this, fadeHeight);
}

void TopicScroll::addBlock(QWidget *block)
{
    // Before the closing stretch, so a short page keeps its blocks at the top.
    m_column->insertWidget(m_column->count() - 1, block);
}

} // namespace quorvel::ui
