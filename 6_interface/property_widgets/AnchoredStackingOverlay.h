#pragma once
// A stacking overlay that spans its target's full width but only the rows between two anchor
// widgets, descendants of the target: from the top anchor's top edge (or just below it) to the
// bottom anchor's top row (or its last row); the target's own top and bottom without an anchor.
// Moves and resizes of the anchors relayout it too. Main thread only.

#include "property_widgets/StackingOverlayWidget.h"

class AnchoredStackingOverlay : public StackingOverlayWidget
{
    Q_OBJECT

public:
    explicit AnchoredStackingOverlay(QWidget *target);
    ~AnchoredStackingOverlay() override;

    // Chooses the top (top true) or the bottom anchor, null for none. With atTopEdge the
    // overlay's edge lies on the anchor's first row, else past its last one (top anchor) or on
    // its last row (bottom anchor). Schedules no relayout.
    void setWatchedWidget(bool top, QWidget *anchor, bool atTopEdge);

    QRect geometryHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The anchors when they lie inside the target, else null.
    QWidget *topAnchor() const;
    QWidget *bottomAnchor() const;

private:
    QPointer<QWidget> m_topAnchor;
    bool m_topAtTopEdge = false;
    QPointer<QWidget> m_bottomAnchor;
    bool m_bottomAtTopEdge = false;
};
