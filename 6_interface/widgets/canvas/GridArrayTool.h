#pragma once
// The array tool for a rectangular grid: columns and rows of one template with gaps, each fixture
// turned by the fixture rotation about its own top-left corner and the whole grid by the array
// rotation about the array position (the first cell's top-left corner). The first drag chooses
// the counts and, from its direction, a wiring order; afterwards the grid moves, and resizes at
// its edges and corners. The only array tool that shows the scene's position and size tool tips.
// GUI thread only.

#include "widgets/canvas/CanvasArrayTool.h"

#include <QPoint>
#include <QPolygonF>

class GridArrayTool : public CanvasArrayTool
{
    Q_OBJECT

public:
    GridArrayTool(ArrayToolPropertyModel *model, CanvasScenePrivate *scene);
    ~GridArrayTool() override;

    void initialise() override;
    int shape() const override { return 0; }
    quint32 fixtureCount() const override;
    quint32 chainLength() const override;
    bool contains(const QPointF &point) const override;

    QPoint extent() const { return m_extent; }
    // Relative to the array position, before the array rotation.
    QRectF boundsRect() const { return m_boundsRect; }

protected:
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

private:
    // The grid's values as the model holds them now.
    struct Values
    {
        quint32 columns = 1;
        quint32 rows = 1;
        double gapX = 0;
        double gapY = 0;
        double arrayRotation = 0;
        double fixtureRotation = 0;
        QPointF position;
        double unit = 1;
    };
    Values values() const;
    // boundsRect moved to the position and turned by the array rotation.
    QPolygonF boundsPolygon(const Values &v) const;

    QPoint m_extent{0, 0};
    QRectF m_boundsRect;
};
