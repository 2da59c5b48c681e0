#pragma once
// A stacking overlay from the top anchor's top-left corner to the bottom anchor's bottom-right
// corner (the target's corners without anchors); the anchors' edge flags are not used. Main
// thread only.

#include "property_widgets/AnchoredStackingOverlay.h"

class DiagonallyAnchoredStackingOverlay : public AnchoredStackingOverlay
{
    Q_OBJECT

public:
    explicit DiagonallyAnchoredStackingOverlay(QWidget *target);

    QRect geometryHint() const override;
};
