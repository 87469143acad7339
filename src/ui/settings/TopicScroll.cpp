#include "ui/settings/TopicScroll.h"

#include "ui/controls/BottomFade.h"
#include "ui/controls/LayoutConstants.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel::ui {

TopicScroll::TopicScroll(QWidget *parent) : QScrollArea(parent), m_column(nullptr), m_fade(nullptr)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page is sized here, not by the scroll area: Qt would keep it at least as wide as its minimum
    // size and as tall as a height worked out for another width.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);

    auto *page = new QWidget;
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(layout::contentInset, 2, layout::contentInset, 24);
    m_column->setSpacing(0);
    m_column->addStretch(1);
    setWidget(page);
    // setWidget makes the page fill its background; the page must show the window behind it (the
    // panel's translucent tint, its edge).
    page->setAutoFillBackground(false);
    page->installEventFilter(this);

    m_fade = new BottomFade(this, fadeHeight);
}

void TopicScroll::addBlock(QWidget *block)
{
    // Before the closing stretch, so a short page keeps its blocks at the top.
    m_column->insertWidget(m_column->count() - 1, block);
    fitPage();
}

bool TopicScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        // A block came, went or changed its size: the page's height follows.
        fitPage();
    }
    return QScrollArea::eventFilter(watched, event);
}

void TopicScroll::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fitPage();
}

void TopicScroll::fitPage()
{
    QWidget *page = widget();
    if (!page)
        return;
    const int width = viewport()->width();
    const int needed =
        m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width) : m_column->totalSizeHint().height();
    const QSize size(width, std::max(needed, viewport()->height()));
    // A shorter page than before narrows the scroll range, which brings its end back to the bottom of
    // the visible area.
    if (page->size() != size)
        page->resize(size);
}

} // namespace quorvel::ui
