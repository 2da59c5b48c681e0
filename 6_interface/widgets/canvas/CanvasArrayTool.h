#pragma once
// The base of the canvas's array tools (grid, ring, radial): the live preview of an array of new
// fixtures of one template, sized by a first drag, then moved, resized and rewired until the
// fixture painter commits or discards it. The geometry lives in the numbered properties of the
// ArrayToolPropertyModel (which the side panel shows too); the tool keeps only what it needs to
// draw: metrics of the template, the wiring path built lazily before a paint, the handle, the
// scene area the preview covered last. It creates no fixtures: the fixture painter does, from the
// model's properties, and owns the tool.
//
// Pointer events reach mouseEvent (presses through the painter's forwarding, moves and releases
// from the canvas scene); paint draws the preview from the scene's foreground, in scene
// coordinates. Mouse states: 0 the first drag, 1 idle, 2 moving, 3 resizing. The model and the
// scene record are borrowed and outlive the tool. GUI thread only.

#include "appengine/tools/ArrayTool.h"

#include "commands/ArrayTopology.h"
#include "zentavo_objects/FixTemplateKey.h"

#include <QBrush>
#include <QLineF>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QVariant>

#include <array>
#include <functional>
#include <vector>

class ArrayToolPropertyModel;
class CanvasScenePrivate;
class QGraphicsSceneMouseEvent;
class QPainter;

class CanvasArrayTool : public ArrayTool
{
    Q_OBJECT

public:
    // A wiring arrow: scene position and a direction 1 up, 2 down, 3 left, 4 right before the
    // shape's turn.
    struct Arrow
    {
        double x = 0;
        double y = 0;
        int direction = 1;
    };
    enum MouseState { Drawing = 0, Idle = 1, Moving = 2, Resizing = 3 };
    static constexpr double HandleSize = 20.0;

    CanvasArrayTool(ArrayToolPropertyModel *model, CanvasScenePrivate *scene);
    ~CanvasArrayTool() override;
    CanvasArrayTool(const CanvasArrayTool &) = delete;
    CanvasArrayTool &operator=(const CanvasArrayTool &) = delete;

    // Called once after construction: reads the template, places the array, first geometry update.
    virtual void initialise();

    // Presses, moves and releases; the event is left accepted when the tool took it. A left press
    // off the array while idle is left unaccepted so that the painter commits the array.
    void mouseEvent(QGraphicsSceneMouseEvent *event);
    // The pointer left the view: the handle goes.
    void pointerLeft();
    void setTopology(ArrayTopology topology);

    // The fixture painter's hooks.
    void setSizeTipFlipped(bool flipped) { m_sizeTipFlipped = flipped; }
    void setGhostLinkStart(const QPointF &start) { m_ghostLink.setP1(start); }
    void setGhostLinkVisible(bool visible);

    // The array tool interface of the engine.
    ArrayTopology topology() const override { return m_topology; }
    quint32 cellCount() const override { return fixtureCount(); }
    quint32 wiredCount() const override { return chainLength(); }
    // Also capped at the room left in the project.
    void setMaximumCount(quint32 count) override;
    quint32 maximumCount() const override { return m_fixtureLimit; }
    void setAssociation(bool associating) override { m_online = associating; }
    void setIncomingLink(const QPointF &start, bool enabled) override;
    QPointF chainEndPoint() const override;
    void mousePress(QGraphicsSceneMouseEvent *event) override { mouseEvent(event); }
    void paint(QPainter &painter) override;

    // The operations each shape supplies.
    virtual quint32 fixtureCount() const = 0;
    virtual quint32 chainLength() const = 0;
    virtual bool contains(const QPointF &point) const = 0;

    // Read by the scene's snapping and by tests.
    QRectF outline() const { return m_outline; }
    int mouseState() const { return m_mouseState; }
    int cornerCode() const { return m_cornerCode; }
    bool isHandleShown() const { return m_showHandle; }
    QPointF handlePos() const { return m_handlePos; }
    QRectF dirtyArea() const { return m_dirtyArea; }
    QSizeF templateSize() const { return m_templateSize; }
    double templateMinSide() const { return m_templateMinSide; }
    QPointF pixelOffset() const { return m_pixelOffset; }
    bool hasEdgeLinks() const { return m_edgeLinks; }
    bool isWiringDirty() const { return m_wiringDirty; }
    const QPainterPath &wiringPath() const { return m_wiringPath; }
    const std::vector<Arrow> &arrows() const { return m_arrows; }
    QLineF ghostLink() const { return m_ghostLink; }
    bool isGhostLinkShown() const { return m_showGhostLink; }
    double levelOfDetail() const { return m_levelOfDetail; }
    const QPixmap &cursorPixmap() const { return m_cursorPixmap; }

public slots:
    void onPropertyChanged(int propertyId, const QVariant &value);

protected:
    // Rebuilds wiringPath, arrows and the chain end; clears wiringDirty. Returns the chain end.
    virtual QPointF updateWiringPath() = 0;
    virtual void dragToSize() = 0;
    // Classifies a left press at mousePos: mouse state 2 or 3, or outside.
    virtual void pressAt(bool &outside) = 0;
    virtual void dragMove() = 0;
    virtual void dragResize() = 0;
    virtual void hover(QGraphicsSceneMouseEvent *event) = 0;
    virtual void updateGeometry() = 0;
    virtual void paintPreview(QPainter &painter) = 0;
    // The handle's turn in degrees.
    virtual double handleAngle() = 0;
    // An arrow's turn in degrees and its triangle's direction.
    virtual double arrowAngle(const Arrow &arrow) const = 0;
    virtual int arrowDirection(const Arrow &arrow) const { return arrow.direction; }

    void updateTemplateMetrics(const FixTemplateKey &key);
    void paintHandle(QPainter &painter);
    void paintWiring(QPainter &painter);
    // The limit of fixtures the preview and the count honour.
    quint32 limit() const { return m_effectiveLimit; }
    // Shape set-up shared by the subclasses: the model's shape and the no-wiring order, whose
    // action is checked and triggered.
    void announceShape(int shape, ArrayTopology noWiring);
    // Sets the topology as the first drag does: no signal, the model's action checked.
    void chooseTopology(ArrayTopology topology);
    // The end of a walk over the cells in wiring order: the last cell walked and the last cell of
    // the first chain.
    struct WalkEnd
    {
        int column = 0;
        int row = 0;
        int firstChainColumn = 0;
        int firstChainRow = 0;
    };
    // Rebuilds wiringPath and arrows from a walk over at most limit() cells of the grid of
    // (first, second) cells in the current order: a cell joined to the previous one extends the
    // chain, and a chain's first segment gets an arrow (2 down the rows, 1 up, 4 along the
    // columns, 3 back); any other cell starts a new chain. point gives a cell's scene point.
    WalkEnd walkWiring(quint32 first, quint32 second, const std::function<QPointF(int, int)> &point);
    // The end of a geometry update: the ghost link's end, the wiring marked dirty, and the area
    // (with the ghost link) repainted together with the previous one.
    void finishGeometry(const QRectF &area, const QPointF &ghostEnd);
    // Invalidates the rectangle on every layer of the graphics scene (when there is one).
    void invalidate(const QRectF &rect) const;
    // Repaints the previous dirty area with the new one and keeps the new one.
    void replaceDirtyArea(const QRectF &area);
    // The hover feedback the shapes share: the handle at the pointer (with its new square's
    // offset), the open hand over the array, or nothing (event left unaccepted).
    void showHoverHandle(QGraphicsSceneMouseEvent *event, double newOffset);
    void showOverArray(QGraphicsSceneMouseEvent *event);
    void showOutside();
    void eraseHandle();
    bool hasGraphicsScene() const;

    double number(int property) const;
    quint32 count(int property) const;
    // Writes a position-like property by adding the delta to its value (the model's step would
    // scale it by the canvas unit).
    void addTo(int property, double delta);

    ArrayToolPropertyModel *m_model;
    // Guarded: the scene record may go before the painter deletes the tool.
    QPointer<CanvasScenePrivate> m_scene;
    bool m_wiringDirty = true;
    bool m_online = false;
    bool m_edgeLinks = false;
    bool m_sizeTipFlipped = false;
    bool m_showHandle = false;
    bool m_handleDrawn = false;
    QPointF m_mousePos;
    QRectF m_dirtyArea;
    QRectF m_outline;
    QSizeF m_templateSize{-1.0, -1.0};
    double m_templateMinSide = 0;
    quint32 m_fixtureLimit = 0xFFFFFFFF;
    quint32 m_effectiveLimit = 0xFFFFFFFF;
    ArrayTopology m_topology = ArrayTopology::NoTopology;
    QPainterPath m_wiringPath;
    std::vector<Arrow> m_arrows;
    bool m_showGhostLink = false;
    QLineF m_ghostLink;
    QPointF m_chainEnd;
    QPixmap m_cursorPixmap;
    QPointF m_pressOffset;
    QPointF m_handlePos;
    double m_levelOfDetail = 1.0;
    QPointF m_pixelOffset;
    QPen m_outlinePen;
    QPen m_dashPen;
    QBrush m_validBrush;
    QBrush m_invalidBrush;
    int m_mouseState = Drawing;
    int m_cornerCode = 0;
    // The modifiers of the last pointer event (Alt inverts fixture snapping).
    Qt::KeyboardModifiers m_modifiers;
};
