#pragma once
// The graphics items of the panel-network diagram, all made and owned by its scene and all holding
// a share of the diagram's state (NetworkTopologySceneInternals):
//   ProcessorSceneItem   the processor, one band per trunk with the trunk's name
//   DorskSceneItem       a distribution unit's box: name, link connector icons, port labels; it can
//                        be selected and reports the port under the mouse
//   LomexPanelSceneItem  below (or above) a unit's port, the number of fixtures behind it
//   TarvoPanelSceneItem  a trunk's fixture count while the trunk runs in the Tarvo mode
// Each item keeps its geometry cached and announces a new rectangle before it takes it; the scene
// draws the arrows between them. Main thread only.

#include "widgets/system_panels/NetworkTopologySceneInternals.h"

#include <QFont>
#include <QGraphicsItem>
#include <QLineF>
#include <QObject>

#include <array>
#include <memory>

class DorskConfiguration;
class FixtureTemplate;

using NetworkTopologyState = std::shared_ptr<NetworkTopologySceneInternals>;

class ProcessorSceneItem : public QGraphicsItem
{
public:
    explicit ProcessorSceneItem(NetworkTopologyState state);

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    NetworkTopologyState m_state;
    QRectF m_rect;
    QFont m_font;
};

class DorskSceneItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    // Media kinds of a link connector.
    static constexpr quint8 Copper = 1;
    static constexpr quint8 Fibre = 2;

    explicit DorskSceneItem(NetworkTopologyState state);
    ~DorskSceneItem() override;

    // Takes the panel's id, interface and serial number and places the box.
    void setPanel(const Panel &panel);
    // Takes the unit's name from the configuration; a null configuration changes nothing.
    void setConfiguration(const DorskConfiguration *configuration);
    // Takes the two connector media kinds; a null template changes nothing.
    void updateLinkMedia(const Panel &panel, const FixtureTemplate *fixtureTemplate);

    quint32 panelId() const { return m_panelId; }
    Panel::Interface panelInterface() const { return m_interface; }
    Panel::Interface hoveredPort() const { return m_hoveredPort; }
    QString name() const { return m_name; }
    QString serialNumber() const { return m_serialNumber; }
    // Left connector, then right connector.
    std::array<quint8, 2> linkMedia() const { return m_linkMedia; }
    quint8 loopSide() const { return m_loopSide; }

    QRectF boundingRect() const override { return m_box; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void updateLoopSide();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    void hoverAt(const QPointF &position);

    NetworkTopologyState m_state;
    QRectF m_box;
    quint32 m_panelId = 0xFFFFFFFF;
    Panel::Interface m_interface = NetworkTopologySceneInternals::noInterface();
    Panel::Interface m_hoveredPort = NetworkTopologySceneInternals::noInterface();
    QString m_name;
    QString m_serialNumber;
    std::array<quint8, 2> m_linkMedia{{0, 0}};
    quint8 m_loopSide = 0;
};

class LomexPanelSceneItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit LomexPanelSceneItem(NetworkTopologyState state);
    ~LomexPanelSceneItem() override;

    void setInterface(const Panel::Interface &panelInterface);
    // Recounts, re-places and shows or hides the item.
    void refresh();
    bool isShown() const;
    bool isLinkDrawn() const;

    Panel::Interface panelInterface() const { return m_interface; }
    QLineF linkLine() const { return m_linkLine; }
    QRectF countRect() const { return m_countRect; }
    quint8 loopSide() const { return m_loopSide; }
    quint8 loopStatus() const { return m_loopStatus; }
    quint32 fixtureCount() const { return m_fixtureCount; }

    QRectF boundingRect() const override { return m_column; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void handleLoopsChange();
    void handleLoopStatesChange();

private:
    void updateGeometry();

    NetworkTopologyState m_state;
    QRectF m_column;
    QRectF m_countRect;
    QLineF m_linkLine;
    Panel::Interface m_interface = NetworkTopologySceneInternals::noInterface();
    quint8 m_loopSide = 0;
    quint8 m_loopStatus = 1;
    quint32 m_fixtureCount = 0;
};

class TarvoPanelSceneItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit TarvoPanelSceneItem(NetworkTopologyState state);
    ~TarvoPanelSceneItem() override;

    void setTrunk(quint32 trunk);
    void updateCount();
    void updateVisibility();

    quint32 trunk() const { return m_trunk; }
    quint32 fixtureCount() const { return m_fixtureCount; }
    quint8 loopSide() const { return m_loopSide; }
    // The trunk's own grid cell, whatever the placement.
    QRectF rect() const { return m_rect; }

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void updateLoopSide();

private:
    // Half a row lower on the first side of a loop without a bad connection; announced to the
    // scene before it changes, since the monitor's answer moves it without telling the item.
    QRectF placedRect() const;
    void updateBounds();

    NetworkTopologyState m_state;
    quint32 m_trunk = 0;
    quint32 m_fixtureCount = 0;
    quint8 m_loopSide = 0;
    QRectF m_rect;
    QRectF m_bounds;
};
