/*
 * Lays out a leading widget and a trailing widget in one row that can reflow. It holds exactly two
 * layout items, filled once by the constructor. Every size query and setGeometry decide the same
 * way through isStacked: the row stacks when the room left beside the trailing widget's preferred
 * width is below the leading widget's minimum width. Heights depend on width through
 * leadingHeight, so a wrapping label reports the height of the lines it gets.
 */
#include "ui/settings/ReflowRow.h"

#include <QLabel>
#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

namespace quorvel::ui {

ReflowRow::ReflowRow(QWidget *leading, QWidget *trailing, int gap, QWidget *parent) : QLayout(parent), m_gap(gap)
{
    setContentsMargins(0, 0, 0, 0);
    // addChildWidget reparents the widget under the layout's widget; the layout owns the two items
    // and deletes them in the destructor.
    addChildWidget(leading);
    m_leading = new QWidgetItem(leading);
    addChildWidget(trailing);
    m_trailing = new QWidgetItem(trailing);
    invalidate();
}

ReflowRow::~ReflowRow()
{
    delete m_leading;
    delete m_trailing;
}

void ReflowRow::addItem(QLayoutItem *item)
{
    // The two places are filled by the constructor; anything else has no place here.
    delete item;
}

int ReflowRow::count() const
{
    // A taken item is null, so the count and the indices of itemAt shrink with it and stay
    // contiguous.
    return (m_leading ? 1 : 0) + (m_trailing ? 1 : 0);
}

QLayoutItem *ReflowRow::itemAt(int index) const
{
    if (index == 0)
        return m_leading ? m_leading : m_trailing;
    if (index == 1 && m_leading)
        return m_trailing;
    return nullptr;
}

QLayoutItem *ReflowRow::takeAt(int index)
{
    QLayoutItem *item = itemAt(index);
    // The pointer is cleared so the destructor does not delete an item now owned by the caller.
    if (item == m_leading)
        m_leading = nullptr;
    else if (item == m_trailing)
        m_trailing = nullptr;
    return item;
}

int ReflowRow::naturalWidth(QLayoutItem *item)
{
    if (!item || item->isEmpty())
        return 0;
    auto *label = qobject_cast<QLabel *>(item->widget());
    if (!label || !label->wordWrap())
        return item->sizeHint().width();
    // Measured the way the label wraps (bearings included), so that it stays on one line at this width.
    const QRect lines = label->fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                                          int(label->alignment()) | Qt::TextWordWrap, label->text());
    const QMargins margins = label->contentsMargins();
    // The extra pixel covers rounding between this measurement and the label's own wrap, so the
    // text is not broken. Example: 180 px of text and no margins give 181.
    return lines.width() + 1 + margins.left() + margins.right() + 2 * label->margin();
}

bool ReflowRow::hasTrailing() const
{
    return m_trailing && !m_trailing->isEmpty();
}

bool ReflowRow::isStacked(int width) const
{
    if (!hasTrailing() || !m_leading || m_leading->isEmpty())
        return false;
    // Example: width 300, gap 12, control 50 leave room 238; a longest word of 90 fits. At width
    // 140 the room is 78, so the row stacks.
    const int room = width - m_gap - m_trailing->sizeHint().width();
    return room < m_leading->minimumSize().width();
}

int ReflowRow::leadingHeight(int width) const
{
    if (!m_leading || m_leading->isEmpty())
        return 0;
    if (m_leading->hasHeightForWidth())
        return m_leading->heightForWidth(std::max(width, 1));
    return m_leading->sizeHint().height();
}

QSize ReflowRow::sizeHint() const
{
    // The preferred size asks for the whole text on one line beside the control.
    const int leading = naturalWidth(m_leading);
    if (!hasTrailing())
        return QSize(leading, leadingHeight(leading));
    const QSize trailing = m_trailing->sizeHint();
    const int width = (leading > 0 ? leading + m_gap : 0) + trailing.width();
    return QSize(width, std::max(leadingHeight(leading), trailing.height()));
}

QSize ReflowRow::minimumSize() const
{
    const int leading = m_leading && !m_leading->isEmpty() ? m_leading->minimumSize().width() : 0;
    const int trailing = hasTrailing() ? m_trailing->sizeHint().width() : 0;
    // The narrowest the row can be is the stacked form, where each part only needs its own width.
    const int width = std::max(leading, trailing);
    return QSize(width, heightForWidth(width));
}

Qt::Orientations ReflowRow::expandingDirections() const
{
    return Qt::Horizontal;
}

bool ReflowRow::hasHeightForWidth() const
{
    return true;
}

int ReflowRow::heightForWidth(int width) const
{
    if (!hasTrailing())
        return leadingHeight(width);
    const int trailing = m_trailing->sizeHint().height();
    if (isStacked(width)) {
        const int leading = leadingHeight(width);
        return leading > 0 ? leading + m_gap + trailing : trailing;
    }
    const int room = width - m_gap - m_trailing->sizeHint().width();
    // Beside the control, the text gets its natural width or the room, whichever is less, and
    // wraps when the room is less.
    return std::max(leadingHeight(std::min(room, std::max(naturalWidth(m_leading), 1))), trailing);
}

void ReflowRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    const bool leadingShown = m_leading && !m_leading->isEmpty();
    if (!hasTrailing()) {
        if (leadingShown)
            m_leading->setGeometry(area);
        return;
    }
    const QSize trailing = m_trailing->sizeHint();
    // Clamped so a control wider than the area does not reach past its leading edge.
    const int trailingWidth = std::min(trailing.width(), area.width());
    if (isStacked(area.width())) {
        const int leading = leadingHeight(area.width());
        if (leadingShown)
            m_leading->setGeometry(QRect(area.left(), area.top(), area.width(), leading));
        const int top = area.top() + (leading > 0 ? leading + m_gap : 0);
        // QRect's right() is left + width - 1, hence the +1 for right alignment.
        m_trailing->setGeometry(QRect(area.right() + 1 - trailingWidth, top, trailingWidth, trailing.height()));
        return;
    }
    const int room = area.width() - m_gap - trailingWidth;
    // Example: area 400, gap 12, control 60 leave room 328; natural width 200 gives the text 200,
    // and the control starts at left + 340.
    const int leadingWidth = std::min(room, std::max(naturalWidth(m_leading), 1));
    const int line = area.height();
    if (leadingShown) {
        const int leading = leadingHeight(leadingWidth);
        m_leading->setGeometry(QRect(area.left(), area.top() + (line - leading) / 2, leadingWidth, leading));
    }
    m_trailing->setGeometry(QRect(area.right() + 1 - trailingWidth, area.top() + (line - trailing.height()) / 2,
                                  trailingWidth, trailing.height()));
}

} // namespace quorvel::ui
