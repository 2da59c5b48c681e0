/*
 * Arranges items in rows that wrap at the available width. setGeometry() and heightForWidth()
 * share place(), the first moving the items and the second only measuring, so the announced height
 * agrees with the rows later laid out. Spacings are resolved again on each pass, from the set
 * value, then the parent, then the item's own style.
 */
#include "vortan_widgets/FlowLayout.h"

#include <QStyle>
#include <QWidget>
#include <QWidgetItemV2>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int margin, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int horizontalSpacing, int verticalSpacing)
    : FlowLayout(nullptr, margin, horizontalSpacing, verticalSpacing)
{ }

FlowLayout::~FlowLayout()
{
    // takeAt() unlinks an item before it is deleted and returns null on an empty list, which ends
    // the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::insertWidget(int index, QWidget *widget)
{
    if (!widget || widget == parentWidget())
        return;
    // Takes the widget out of a layout that already manages it and makes it a child of this
    // layout's parent widget, if there is one.
    addChildWidget(widget);
    auto *item = new QWidgetItemV2(widget);
    if (index < 0 || index > m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return Qt::Orientations();
}

// The largest single minimum width and height plus the margins, as for one item per row. The
// height of several rows comes only from heightForWidth().
QSize FlowLayout::minimumSize() const
{
    int width = -1;
    int height = -1;
    for (const QLayoutItem *item : m_items) {
        const QSize minimum = item->minimumSize();
        width = std::max(width, minimum.width());
        height = std::max(height, minimum.height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, false);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::count() const
{
    return m_items.size();
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), true);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

int FlowLayout::horizontalSpacing() const
{
    return m_horizontalSpacing >= 0 ? m_horizontalSpacing : surroundingSpacing(true);
}

int FlowLayout::verticalSpacing() const
{
    return m_verticalSpacing >= 0 ? m_verticalSpacing : surroundingSpacing(false);
}

// A result of -1 means there is no common spacing, which a style may also report; place() then
// asks the style for each item.
int FlowLayout::surroundingSpacing(bool horizontal) const
{
    QObject *owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(owner);
        return widget->style()->pixelMetric(
            horizontal ? QStyle::PM_LayoutHorizontalSpacing : QStyle::PM_LayoutVerticalSpacing, nullptr, widget);
    }
    // A layout's parent is a widget or another layout, so the cast holds here.
    return static_cast<QLayout *>(owner)->spacing();
}

int FlowLayout::place(const QRect &rect, bool dryRun) const
{
    const QMargins margins = contentsMargins();
    if (m_items.isEmpty())
        return margins.top() + margins.bottom();
    const QRect inner = rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    int x = inner.x();
    int y = inner.y();
    int lineHeight = 0;
    const int horizontal = horizontalSpacing();
    const int vertical = verticalSpacing();
    for (QLayoutItem *item : m_items) {
        int spaceX = horizontal;
        int spaceY = vertical;
        QWidget *widget = item->widget();
        // Without any surroundings the item's style says; an item without a widget has none.
        if (spaceX == -1)
            spaceX = widget
                ? widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal)
                : 0;
        if (spaceY == -1)
            spaceY = widget
                ? widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical)
                : 0;
        const QSize hint = item->sizeHint();
        // A lineHeight of 0 stands for a row without items yet. With an inner right edge of 99,
        // widths of 45 and a spacing of 10, the second item starts at 55 and wraps, as 55 + 45 =
        // 100. The gap between the rows is that of the wrapping item.
        if (x + hint.width() > inner.right() && lineHeight != 0) {
            x = inner.x();
            y = y + lineHeight + spaceY;
            lineHeight = 0;
        }
        if (!dryRun)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = x + hint.width() + spaceX;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // y started below the top margin, so subtracting rect.y() leaves a height that already
    // includes that margin; only the bottom one is added.
    return y + lineHeight - rect.y() + margins.bottom();
}
