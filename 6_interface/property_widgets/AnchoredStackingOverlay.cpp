/*
 * Computes the rows between two anchors in the target's coordinates and schedules a new layout
 * when an anchor moves or resizes. setWatchedWidget installs the overlay as an anchor's event
 * filter, and geometryHint reads the anchors afresh at each call. QPointers hold them, so a
 * deleted anchor reads as null and its edge falls back to the target's.
 */
#include "property_widgets/AnchoredStackingOverlay.h"

#include <QEvent>

AnchoredStackingOverlay::AnchoredStackingOverlay(QWidget *target) : StackingOverlayWidget(target) { }

AnchoredStackingOverlay::~AnchoredStackingOverlay()
{
    for (QWidget *anchor : {m_topAnchor.data(), m_bottomAnchor.data()}) {
        if (anchor)
            anchor->removeEventFilter(this);
    }
}

void AnchoredStackingOverlay::setWatchedWidget(bool top, QWidget *anchor, bool atTopEdge)
{
    QPointer<QWidget> &slot = top ? m_topAnchor : m_bottomAnchor;
    // The filter comes off before the slot is overwritten, as the old anchor is not known
    // afterwards.
    if (slot)
        slot->removeEventFilter(this);
    slot = anchor;
    if (anchor)
        anchor->installEventFilter(this);
    (top ? m_topAtTopEdge : m_bottomAtTopEdge) = atTopEdge;
}

// An anchor outside the target counts as none: its position means nothing in the target.
QWidget *AnchoredStackingOverlay::topAnchor() const
{
    QWidget *target = this->target();
    return target && m_topAnchor && target->isAncestorOf(m_topAnchor) ? m_topAnchor.data() : nullptr;
}

QWidget *AnchoredStackingOverlay::bottomAnchor() const
{
    QWidget *target = this->target();
    return target && m_bottomAnchor && target->isAncestorOf(m_bottomAnchor) ? m_bottomAnchor.data() : nullptr;
}

QRect AnchoredStackingOverlay::geometryHint() const
{
    QWidget *target = this->target();
    if (!target)
        return QRect();
    QWidget *topAnchor = this->topAnchor();
    QWidget *bottomAnchor = this->bottomAnchor();
    int top = 0;
    // An anchor at y 10 with height 20 gives 10 at its top edge, else 30, the first row below it.
    if (topAnchor)
        top = topAnchor->mapTo(target, QPoint(0, m_topAtTopEdge ? 0 : topAnchor->height())).y();
    // QRect corners are inclusive: a height of 100 ends at row 99.
    int bottom = target->height() - 1;
    if (bottomAnchor) {
        bottom = m_bottomAtTopEdge ? bottomAnchor->mapTo(target, QPoint(0, 0)).y()
                                   : bottomAnchor->mapTo(target, QPoint(0, bottomAnchor->height())).y() - 1;
    }
    const QMargins m = anchorMargins();
    // Margins push the edges outwards: width 200 with a right margin of 4 ends at column 203.
    return QRect(QPoint(-m.left(), top - m.top()), QPoint(target->width() - 1 + m.right(), bottom + m.bottom()));
}

bool AnchoredStackingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    const bool anchor = (m_topAnchor && watched == m_topAnchor) || (m_bottomAnchor && watched == m_bottomAnchor);
    if (anchor && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        scheduleRelayout();
    return StackingOverlayWidget::eventFilter(watched, event);
}
