#pragma once
// The array tool for spokes: s spokes evenly about the centre with k fixtures on each, the
// innermost at the radius and the others outward at the template height plus the gap. Pointer
// handling is the ring tool's. Wiring: none (20), along the spokes inward (21) or outward (22) in
// one chain, or around the rings clockwise (23) or anticlockwise (24), one chain per ring; ring 0
// is the outermost. GUI thread only.

#include "widgets/canvas/CircleArrayTool.h"

class RadialArrayTool : public CircleArrayTool
{
    Q_OBJECT

public:
    RadialArrayTool(ArrayToolPropertyModel *model, CanvasScenePrivate *scene);

    int shape() const override { return 2; }
    quint32 fixtureCount() const override;
    quint32 chainLength() const override;

protected:
    QPointF updateWiringPath() override;
    void dragToSize() override;
    void updateGeometry() override;
    void paintPreview(QPainter &painter) override;
    double arrowAngle(const Arrow &arrow) const override;
    int arrowDirection(const Arrow &arrow) const override;

private:
    // Distance of ring j from the centre.
    double ringDistance(int ring) const;
    QPointF cellCentre(int spoke, int ring) const;
};
