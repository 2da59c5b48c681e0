/*
 * Finds the place of one popover panel and decides which events close it. reposition takes the
 * anchor rectangle and the panel's current, preferred and minimum sizes, lets placeAcross choose
 * the side and placeAlong the position beside it, then passes a changed edge to the delegate,
 * whose margins and painting take it into account. Hiding hands the content back, so content and
 * old parent are guarded pointers that may have become null. eventFilter also handles events meant
 * for other widgets, and a true result withholds the event from its receiver.
 */
#include "vortan_widgets/PopoverWidget.h"

#include "vortan_widgets/PopoverStack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

struct Placement
{
    int edge;
    QRect geometry;
    int arrowOffset = 0;
};

// One axis of the placement: the anchor from low to high along the axis across the edge, the
// parent's length on that axis, and the popover's current, preferred and minimum lengths on it.
struct Across
{
    bool beforeAnchor; // above or left of the anchor
    int position;
    int length;
};

// Flips when the requested side cannot hold the minimum, or cannot hold the preferred length while
// the other side has more room. An anchor from 100 to 119 in a parent of 600, with 150 preferred
// and the side before requested, has 100 before and 482 after, so the popover goes after it, at
// 120. The caller has already ruled out that both sides are below the minimum.
Across placeAcross(bool requestedBefore, int anchorLow, int anchorHigh, int parentLength, int current, int preferred,
                   int minimum)
{
    const int roomBefore = anchorLow;
    const int roomAfter = parentLength + 1 - anchorHigh;
    bool before = requestedBefore;
    if (requestedBefore) {
        if (minimum > roomBefore || (preferred > roomBefore && roomAfter > roomBefore))
            before = false;
    } else if (minimum > roomAfter || (preferred > roomAfter && roomBefore > roomAfter)) {
        before = true;
    }
    if (!before)
        return {false, anchorHigh + 1, std::min(current, parentLength - 1 - anchorHigh)};
    // With too little room the popover is cut to end at the anchor: anchorLow 100 and a current
    // length of 150 give position -50, so it becomes 0 with length 100.
    const int position = anchorLow - current;
    if (position < 0)
        return {true, 0, anchorLow};
    return {true, position, current};
}

// Along the edge: centred on the anchor and pushed back inside the parent; returns the position
// and sets the arrow offset.
int placeAlong(qint64 anchorCentre, int length, int parentLength, int &arrowOffset)
{
    const int wanted = int(anchorCentre - length / 2);
    int position = wanted;
    if (wanted < 0)
        position = 0;
    else if (wanted + length > parentLength)
        position = parentLength - length;
    // The offset leads from the popover's middle back to the anchor's centre: a centre of 30 and a
    // length of 100 want -20, the position becomes 0, and the offset of -20 points from the
    // middle, 50, to 30.
    arrowOffset = wanted - position;
    return position;
}

} // namespace

PopoverWidget::PopoverWidget(Popover::WidgetDelegate *delegate, QWidget *anchorWidget)
    : QWidget(anchorWidget->window()), m_anchorWidget(anchorWidget), m_delegate(delegate)
{
    // The layout must exist before setEdge, which writes its margins; m_edge starts at 0, so this
    // first call is not skipped as unchanged.
    new QVBoxLayout(this);
    setEdge(Qt::TopEdge);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
}

PopoverWidget::~PopoverWidget()
{
    // A popover destroyed with its window without being hidden first must not stay on the stack.
    PopoverStack::remove(this);
}

void PopoverWidget::setDismissAreaEnabled(bool on)
{
    if (on == m_dismissAreaEnabled)
        return;
    m_dismissAreaEnabled = on;
    setAttribute(Qt::WA_MouseTracking, on);
    layout()->setContentsMargins(m_delegate->contentsMargins(on));
    update();
}

// Qt hides a widget when its parent changes, so returned content does not stay visible. If the old
// parent is gone, the content is left without one.
void PopoverWidget::returnContent()
{
    if (m_content)
        m_content->setParent(m_contentParent);
}

void PopoverWidget::setContent(QWidget *widget)
{
    // The old content goes back first, so setting the same widget again records its real parent
    // and not this popover. The parent must be read before addWidget, which changes it.
    returnContent();
    m_content = widget;
    m_contentParent = widget ? widget->parentWidget() : nullptr;
    if (!widget)
        return;
    layout()->addWidget(widget);
    // A content hidden explicitly before would stay hidden in a shown popover.
    widget->setVisible(true);
}

void PopoverWidget::setEdge(int edge)
{
    if (edge == m_edge)
        return;
    m_edge = edge;
    m_delegate->setEdge(edge);
    layout()->setContentsMargins(m_delegate->contentsMargins(m_dismissAreaEnabled));
}

void PopoverWidget::setAnchorRect(const QRect &rect)
{
    m_anchorRect = rect;
    reposition();
}

// m_edge is both the requested side and the result: after a flip the next call starts from the new
// side, and after edge 0 the popover stays at the origin until setEdge names a side.
void PopoverWidget::reposition()
{
    QWidget *parent = parentWidget();
    const QSize current = size();
    const QSize preferred = sizeHint();
    const QSize minimum = minimumSizeHint();
    const QRect &a = m_anchorRect;
    Placement placement{m_edge, QRect(QPoint(0, 0), current)};
    if (!parent) {
        placement = {0, QRect(QPoint(0, 0), preferred)};
    } else if (m_edge == Qt::TopEdge || m_edge == Qt::BottomEdge) {
        const int parentWidth = parent->width();
        const int parentHeight = parent->height();
        if (a.top() < minimum.height() && parentHeight + 1 - a.bottom() < minimum.height()) {
            placement = {0, QRect(QPoint(0, 0), current)};
        } else {
            const Across across = placeAcross(m_edge == Qt::BottomEdge, a.top(), a.bottom(), parentHeight,
                                              current.height(), preferred.height(), minimum.height());
            const int width = std::max(std::min(current.width(), parentWidth), minimum.width());
            const qint64 centre = (qint64(a.left()) + a.right()) / 2;
            int arrowOffset = 0;
            const int x = placeAlong(centre, width, parentWidth, arrowOffset);
            placement = {across.beforeAnchor ? Qt::BottomEdge : Qt::TopEdge,
                         QRect(x, across.position, width, across.length), arrowOffset};
        }
    } else if (m_edge == Qt::LeftEdge || m_edge == Qt::RightEdge) {
        const int parentWidth = parent->width();
        const int parentHeight = parent->height();
        if (a.left() < minimum.width() && parentWidth + 1 - a.right() < minimum.width()) {
            placement = {0, QRect(QPoint(0, 0), current)};
        } else {
            const Across across = placeAcross(m_edge == Qt::RightEdge, a.left(), a.right(), parentWidth,
                                              current.width(), preferred.width(), minimum.width());
            const int height = std::max(std::min(current.height(), parentHeight), minimum.height());
            const qint64 centre = (qint64(a.top()) + a.bottom()) / 2;
            int arrowOffset = 0;
            const int y = placeAlong(centre, height, parentHeight, arrowOffset);
            placement = {across.beforeAnchor ? Qt::RightEdge : Qt::LeftEdge,
                         QRect(across.position, y, across.length, height), arrowOffset};
        }
    }
    if (placement.edge != m_edge)
        setEdge(placement.edge);
    m_arrowOffset = placement.arrowOffset;
    move(placement.geometry.topLeft());
    resize(placement.geometry.size());
}

bool PopoverWidget::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A closed popover waiting for its deletion has nothing to place (and its delegate may be
        // gone); Popover::show places a new one itself before showing it.
        if (!isVisible())
            return true;
        // adjustSize goes back to the preferred size, so a popover cut short earlier differs here
        // and is fitted again.
        const QSize before = size();
        adjustSize();
        if (size() != before)
            reposition();
        return true;
    }
    return QWidget::event(event);
}

void PopoverWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_delegate->paint(&painter, rect(), m_edge, m_arrowOffset, m_dismissAreaEnabled, m_dismissAreaHovered);
}

void PopoverWidget::showEvent(QShowEvent *event)
{
    PopoverStack::push(this);
    QWidget::showEvent(event);
}

void PopoverWidget::hideEvent(QHideEvent *event)
{
    PopoverStack::remove(this);
    returnContent();
    m_content = nullptr;
    m_contentParent = nullptr;
    QWidget::hideEvent(event);
}

bool PopoverWidget::isInside(const QPoint &globalPosition) const
{
    return rect().contains(mapFromGlobal(globalPosition));
}

bool PopoverWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (watched == this) {
            if (m_dismissAreaHovered)
                close();
            return false;
        }
        const QPoint global = static_cast<QMouseEvent *>(event)->screenPos().toPoint();
        if (isInside(global))
            return false;
        // A menu or drop-down list opened from the content may reach beyond the popover, and a
        // press in it must not close the popover.
        if (QWidget *popup = QApplication::activePopupWidget(); popup && popup->geometry().contains(global))
            return false;
        if (PopoverStack::current() == this)
            close();
        // close() deletes the popover later, so its members can still be read here. A press on the
        // anchor is withheld, or a button there could take the same click and open the popover
        // again.
        QWidget *parent = parentWidget();
        return parent && m_anchorRect.contains(parent->mapFromGlobal(global));
    }
    case QEvent::MouseMove: {
        if (!m_dismissAreaEnabled)
            return false;
        const bool hovered =
            watched == this && m_delegate->hitTest(rect(), static_cast<QMouseEvent *>(event)->localPos().toPoint());
        if (hovered != m_dismissAreaHovered) {
            m_dismissAreaHovered = hovered;
            update();
        }
        return false;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            close();
        return false;
    case QEvent::Resize:
    case QEvent::Close:
    case QEvent::NonClientAreaMouseButtonPress:
        if (watched == window())
            Popover::closeAll();
        return false;
    case QEvent::Hide:
        if (watched == m_anchorWidget)
            close();
        return false;
    case QEvent::Wheel:
        // A wheel turn outside is withheld, since scrolling what lies underneath could move the
        // anchor away from the popover.
        return !isInside(static_cast<QWheelEvent *>(event)->globalPosition().toPoint());
    default:
        return false;
    }
}
