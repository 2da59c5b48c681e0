#pragma once
// The graphics item of one fixture on the editing canvas: the outline of its template, filled by
// the canvas display mode and a word of state bits, with the selection, online and error status,
// association markers, identify highlight, orientation corner and the Mirel seam and module
// overlays. It owns no project data: it copies what it shows from the Fixture, its template and
// its Group, and reads the geometry cache, the Mirel mode cache and the panel model at paint time.
//
// The canvas scene creates one per fixture as a child of the fixture's layer item and sets most
// state bits; the association tool, the fixture painter and the Mirel mode tool set others.
// Items with the placing bit are the painter's previews; items of fixture id -1 are the
// association tool's. Overlays keep their size on screen: screen pixels (dpiScaled) divided by
// the painter's level of detail. GUI thread only.

#include "appengine/tools/AssociationCanvas.h"
#include "zentavo_objects/FixTemplateKey.h"

#include <QBrush>
#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>

#include <array>

class Fixture;
class Group;

namespace ItemModels {
class PanelModel;
}

class CanvasFixture : public QGraphicsItem, public AssociationCanvasItem
{
public:
    // State bits; the association bits (0x10, 0x20, 0x40, 0x80) and placing (0x200) are those
    // of AssociationCanvasItem.
    static constexpr qint32 GroupSelected = 0x1;
    static constexpr qint32 HasNodeAddress = 0x2;
    static constexpr qint32 Online = 0x4;
    static constexpr qint32 Moving = 0x8;
    static constexpr qint32 AssociationCandidate = 0x100;
    static constexpr qint32 Identifying = 0x400;
    static constexpr qint32 VideoLook = 0x10000;
    static constexpr qint32 HeatMapLook = 0x20000;
    static constexpr qint32 ShowOnlineState = 0x100000;
    static constexpr qint32 Warning = 0x200000;
    static constexpr qint32 Error = 0x400000;
    static constexpr qint32 RecordingPreset = 0x1000000;
    static constexpr qint32 GroupInPreset = 0x2000000;
    static constexpr qint32 MirelSeamView = 0x10000000;
    static constexpr qint32 MirelModuleView = 0x20000000;
    static constexpr qint32 MirelPanelView = 0x40000000;

    static constexpr int Type = QGraphicsItem::UserType + 1;
    // Stacking of items whose group is selected or that are being moved, and of placing items.
    static constexpr double RaisedZValue = 1000000000;
    static constexpr double PlacingZValue = 1000000006;

    explicit CanvasFixture(QGraphicsItem *parent = nullptr);
    ~CanvasFixture() override;
    CanvasFixture(const CanvasFixture &) = delete;
    CanvasFixture &operator=(const CanvasFixture &) = delete;

    // First fill: template (through the fixture's template object; an unknown template when that
    // object is missing), ids, group, node address, z value and transform.
    void updateFromFixture(const Fixture &fixture);
    // Applies what differs between the two; always takes the node address; ends with the
    // transform.
    void updateFromFixtureChange(const Fixture &oldFixture, const Fixture &fixture);
    // Reads the template's geometry; a key found neither in the project nor in the library gives
    // a class-0 item with an empty rectangle.
    void setTemplate(const FixTemplateKey &key);
    // Re-reads rect and outline of the stored key (after a canvas scale or template change).
    void refreshGeometry();
    // -1 clears the group-selected bit; a selected group sets it.
    void setGroup(int groupId);
    // A paler, brighter solid version of the group colour.
    void setGroupColour(const Group &group);
    void updateTransform();
    void setZOrder(int zOrder);
    void updateZValue();
    // The canvas display mode (0 to 7).
    void setDisplayMode(int mode);

    QPointF inputPoint() const;
    // 255 the data output, any other port n of a root node.
    QPointF outputPoint(quint8 port) const;
    QPointF pointForAlignment(int alignment) const;

    int fixtureClass() const { return m_fixtureClass; }
    quint64 nodeAddress() const { return m_nodeAddress; }
    int groupId() const { return m_groupId; }
    int zOrder() const { return m_zOrder; }
    int portCount() const { return m_portCount; }
    bool mirrored() const { return m_mirrored; }
    const QBrush &groupBrush() const { return m_groupBrush; }
    const QRectF &rect() const { return m_rect; }
    const QPainterPath &outline() const { return m_outline; }

    // The heat-map look reads temperatures from this model (the current platform
    // configuration's); null or a deleted model draws every fixture striped.
    static void setPanelModel(ItemModels::PanelModel *model);
    // The heat colour table: 256 opaque colours from black through blue, purple, red and orange
    // to yellow and white.
    static const std::array<QRgb, 256> &heatColours();
    // The heat colour of a temperature against the model's range: the range is widened to at
    // least 0 to 70 and the value clamped to it.
    static QColor heatColour(double temperature, double lowest, double highest);

    // AssociationCanvasItem
    qint32 fixtureId() const override { return m_fixtureId; }
    FixTemplateKey templateKey() const override { return m_templateKey; }
    qint32 layerId() const override { return m_layerId; }
    qint32 state() const override { return qint32(m_state); }
    void setState(qint32 bits) override;
    void clearState(qint32 bits) override;
    QPointF linkOutPoint(quint8 linkPoint) const override { return outputPoint(linkPoint); }
    QPointF linkInPoint() const override { return inputPoint(); }
    QGraphicsItem *graphicsItem() override { return this; }
    void setTemplateKey(const FixTemplateKey &key) override { setTemplate(key); }
    qint32 templateClass() const override;
    // Root-node port labels drawn mirrored.
    void setRearView(bool rearView) override;
    void relayout() override { refreshGeometry(); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return Type; }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    void setNodeAddress(quint64 nodeAddress);
    // Geometry of the stored key; false when the template is not found.
    bool readTemplateGeometry(bool fully);
    void paintFixture(QPainter *painter, bool selected, double lod);
    void paintRootNode(QPainter *painter, bool selected, double lod);
    void fill(QPainter *painter, bool selected);
    void fillOutline(QPainter *painter, const QBrush &brush) const;
    bool heatFill(QPainter *painter);
    void paintMarker(QPainter *painter, double lod);
    void paintOrientationCorner(QPainter *painter, bool selected, double lod);
    void paintMirel(QPainter *painter);
    bool indicatorShown() const;
    bool hasMarker() const;
    const QBrush &statusBrush() const;

    quint32 m_state = 0x100000;
    FixTemplateKey m_templateKey;
    int m_fixtureClass = 0;
    bool m_templateFound = false;
    quint64 m_nodeAddress = 0;
    int m_fixtureId = -1;
    int m_groupId = -1;
    int m_layerId = -1;
    int m_portCount = 0;
    int m_inputAlignment = 0;
    int m_outputAlignment = 0;
    int m_shapeKind = 0;
    int m_orientation = 0;
    int m_zOrder = 0;
    QBrush m_groupBrush;
    quint32 m_moduleColumns = 0;
    quint32 m_moduleRows = 0;
    QRectF m_rect = QRectF(0, 0, -1, -1);
    double m_rootNodeLength = 1.0;
    QPainterPath m_outline;
    bool m_mirrored = false;

    static QPointer<ItemModels::PanelModel> s_panelModel;
};
