#pragma once
// The overview scene that the canvas navigator shows: the canvas, its active area, the outline of
// all visible fixtures and a frame around the part of the canvas that the canvas view shows. It
// holds no items; everything is drawn in the background from a few cached rectangles and paths,
// and a change repaints by invalidating the background. Built by the engine's tool set on the
// canvas active area, reloaded when a project has been loaded and unloaded when it closes. Main
// thread.

#include <QBrush>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QSize>

class CanvasActiveArea;
class CanvasProperties;
namespace Archive {
class ObjectChangeSignal;
}

class CanvasNavigatorScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit CanvasNavigatorScene(CanvasActiveArea *activeArea, QObject *parent = nullptr);
    ~CanvasNavigatorScene() override;
    CanvasNavigatorScene(const CanvasNavigatorScene &) = delete;
    CanvasNavigatorScene &operator=(const CanvasNavigatorScene &) = delete;

    CanvasActiveArea *activeArea() const { return m_activeArea; }
    // The canvas pixel pitch when interpolated, else 1; 0 while unloaded.
    double pixelScale() const { return m_pixelScale; }
    // The canvas resolution last applied; (-1, -1) while unloaded.
    QSize canvasSize() const { return m_canvasSize; }
    QRectF canvasRect() const { return m_canvasRect; }
    QRectF visibleRect() const { return m_visibleRect; }

    void setCanvasProperties(const CanvasProperties &properties);
    // A change of the project's canvas properties; a signal without such an object is ignored.
    void onCanvasPropertiesChanged(const Archive::ObjectChangeSignal &signal);
    // The project has been loaded: applies its canvas properties and follows the active area.
    void reload();
    // The project closes: stops following the active area and forgets the canvas.
    void unload();
    // The engine's name for unload.
    void projectClosed() { unload(); }

    void onFixturesChanged();
    void onLayersChanged();
    void onCurrentPresetChanged();

    // The canvas view's visible area in scene coordinates; stored clipped to the canvas.
    void setVisibleRect(const QRectF &rect);

public slots:
    void onActiveAreaGeometryChanged(const QRectF &oldRect, const QRectF &newRect);

protected:
    void drawBackground(QPainter *painter, const QRectF &exposed) override;

private:
    void invalidateAll();

    CanvasActiveArea *m_activeArea;
    double m_pixelScale = 0;
    QSize m_canvasSize{-1, -1};
    QRectF m_canvasRect;
    QPainterPath m_canvasPath;
    QPainterPath m_activeAreaPath;
    QRectF m_visibleRect{0, 0, 0, 0};
    QBrush m_fixtureBrush;
    QPen m_edgePen;
    QPen m_edgeDotPen;
    QPen m_visibleRectPen;
    QMetaObject::Connection m_activeAreaConnection;
};
