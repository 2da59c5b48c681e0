#pragma once
// The array tool for a ring: n fixtures evenly on a circle about the centre, each centred on the
// ring and turned so that its top edge faces outward; fixture 0 stands above the centre at array
// rotation 0 and the index grows clockwise. The first drag sets the radius and from it the count
// that fits without overlap; afterwards the ring moves, and its radius is dragged at the ring
// (snapping within 1 % to the radius at which the fixtures touch). Wiring: none (17), clockwise
// (18) or anticlockwise (19). The radial tool shares its pointer handling. GUI thread only.

#include "widgets/canvas/CanvasArrayTool.h"

class CircleArrayTool : public CanvasArrayTool
{
    Q_OBJECT

public:
    static constexpr double RingMargin = 10.0;

    CircleArrayTool(ArrayToolPropertyModel *model, CanvasScenePrivate *scene);

    void initialise() override;
    int shape() const override { return 1; }
    quint32 fixtureCount() const override;
    quint32 chainLength() const override;
    bool contains(const QPointF &point) const override;

    double maxRadius() const { return m_maxRadius; }

protected:
    // The radial tool's form: its own shape and no-wiring order.
    CircleArrayTool(ArrayToolPropertyModel *model, CanvasScenePrivate *scene, int shape, ArrayTopology noWiring);

    QPointF updateWiringPath() override;
    void dragToSize() override;
    void pressAt(bool &outside) override;
    void dragMove() override;
    void dragResize() override;
    void hover(QGraphicsSceneMouseEvent *event) override;
    void updateGeometry() override;
    void paintPreview(QPainter &painter) override;
    double handleAngle() override;
    double arrowAngle(const Arrow &arrow) const override;

    // The first drag's radius (capped at maxRadius) and the count that fits on it, both written.
    void sizeRingFromDrag();
    // The centre cross, the dashed ring and the radial tick at the start angle.
    void paintGuides(QPainter &painter) const;
    void paintFixture(QPainter &painter, const QPointF &centre, double degrees) const;
    QPointF centre() const;
    double radius() const;
    double margin() const { return RingMargin / m_levelOfDetail; }
    // The point at the distance from the centre on the ray at angle (radians, 0 straight up,
    // clockwise).
    QPointF onRay(double distance, double angle) const;

    double m_maxRadius = 0;
};
