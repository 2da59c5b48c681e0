#pragma once
// The canvas's topology editing mode: a round handle (TopologyNodeItem) on every link point of
// every fixture, links drawn by dragging from a fixture or a root node's port through the fixtures
// that are to follow it, runs of links selected by a double click or a Shift+click, and the
// selected links removed or reversed. Finished gestures become undoable commands
// (SetFixtureTopologyCommand, UnlinkFixturesCommand, ReverseTopologyCommand); the wiring itself
// lives in the fixtures, and the scene draws the committed links from its own link table, whose
// per-link state this tool sets to mark the selection. While a drag is under way the links being
// made are ghost links of the tool's own table.
//
// The engine's tool set creates the one tool; the scene calls begin when its topology mode is
// entered and end when it is left, and forwards input and fixture changes only in between. Walks
// along the wiring stop at a fixture already seen, so a cyclic wiring from a damaged file ends.
// Main thread only.

#include "appengine/tools/CanvasLinkTable.h"

#include "zentavo_objects/FixTemplateKey.h"

#include <QGraphicsEllipseItem>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRectF>

#include <list>
#include <map>

class CanvasScenePrivate;
class Fixture;
class FixtureTopology;
class QAction;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QPainter;

class TopologyNodeItem : public QGraphicsEllipseItem
{
public:
    static constexpr int Type = QGraphicsItem::UserType + 30;

    TopologyNodeItem(const FixTemplateKey &templateKey, quint32 templateId, qint32 templateClass, quint32 fixtureId,
                     quint8 linkPoint);
    ~TopologyNodeItem() override;
    TopologyNodeItem(const TopologyNodeItem &) = delete;
    TopologyNodeItem &operator=(const TopologyNodeItem &) = delete;

    int type() const override { return Type; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    const FixTemplateKey &templateKey() const { return m_templateKey; }
    quint32 templateId() const { return m_templateId; }
    // 0 panel, 1 root node, 2 sub-fixture, 3 distribution box.
    qint32 templateClass() const { return m_templateClass; }
    quint32 fixtureId() const { return m_fixtureId; }
    // 255 the fixture's own node, n port n + 1 of a root node.
    quint8 linkPoint() const { return m_linkPoint; }
    bool isLarge() const { return m_large; }
    void setLarge(bool large);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

private:
    FixTemplateKey m_templateKey;
    quint32 m_templateId;
    qint32 m_templateClass;
    quint32 m_fixtureId;
    quint8 m_linkPoint;
    bool m_large = false;
    bool m_highlighted = false;
};

class EditTopologyTool : public QObject
{
    Q_OBJECT

public:
    static constexpr quint8 OwnNode = 255;
    static constexpr quint32 NoFixture = 0xFFFFFFFF;

    // "Remove Link" and "Reverse Topology", made by the tool; valid while it exists.
    static QAction *removeLinkAction;
    static QAction *reverseTopologyAction;

    explicit EditTopologyTool(FixtureTopology *fixtureTopology);
    ~EditTopologyTool() override;
    EditTopologyTool(const EditTopologyTool &) = delete;
    EditTopologyTool &operator=(const EditTopologyTool &) = delete;

    FixtureTopology *fixtureTopology() const { return m_topology; }

    void begin(CanvasScenePrivate *scene);
    void end();
    bool isActive() const { return m_scene != nullptr; }

    void addFixture(quint32 fixtureId);
    void addFixtureNodes(const Fixture &fixture);
    void removeFixture(quint32 fixtureId);
    void updateFixture(quint32 fixtureId);
    void setLayerVisible(quint32 layerId, bool visible);

    // clickCount: 1 a single press, 2 a double click.
    void mousePress(QGraphicsSceneMouseEvent *event, int clickCount);
    void mouseMove(QGraphicsSceneMouseEvent *event);
    void mouseRelease(QGraphicsSceneMouseEvent *event);
    // Escape and Delete are accepted; other keys are left to the scene.
    void keyPress(QKeyEvent *event);
    void paint(QPainter &painter, const QRectF &exposed) const;

    // The handle at the scene point, through the first view's viewport transform; null for none.
    TopologyNodeItem *nodeAt(const QPointF &scenePos) const;
    TopologyNodeItem *node(quint32 fixtureId, quint8 linkPoint) const;
    const QList<TopologyNodeItem *> &selection() const { return m_selection; }
    TopologyNodeItem *firstEnd() const { return m_firstEnd; }
    TopologyNodeItem *lastEnd() const { return m_lastEnd; }
    bool isDragging() const { return m_chainEnd != nullptr; }
    const std::list<quint32> &chain() const { return m_chain; }
    const CanvasLinkTable &ghostLinks() const { return m_ghostLinks; }
    size_t nodeCount() const { return m_nodes.size(); }
    // The root node and port that feed the chain; NoFixture and 255 for none.
    std::pair<quint32, quint8> chainRoot() const { return {m_chainRoot, m_chainRootPort}; }

    static void retranslate();

    // Marks the links of the selected run again, after the scene's table replaced some of them.
    void reapplyHighlighting();

public slots:
    void clearSelection();
    void removeSelectedLinks();
    void reverseSelectedLinks();
    void updateActions();

signals:
    // The scene area to repaint; a null rectangle: the whole scene.
    void topologyChanged(const QRectF &area = QRectF());

private:
    using NodeKey = std::pair<quint32, quint8>;

    QPointF linkPosition(const Fixture &fixture, quint8 linkPoint) const;
    void selectLinks(quint32 firstFixture, quint8 linkPoint, quint32 lastFixture);
    void setEndNodes(TopologyNodeItem *first, TopologyNodeItem *last);
    void appendToChain(TopologyNodeItem *handle, const QPointF &mousePos);
    void updateChainRoot();
    void updateNodeVisibility();
    bool isNodeShown(const TopologyNodeItem &node) const;
    void clearChain();
    // Empties the selection after a remove or a reverse: ends un-highlighted, actions off.
    void dropSelection();
    // Ends a drag without a command, as Escape does.
    void cancelDrag();
    void forget(TopologyNodeItem *item);
    bool fixtureVisible(quint32 fixtureId) const;

    std::map<NodeKey, TopologyNodeItem *> m_nodes;
    TopologyNodeItem *m_hovered = nullptr;
    TopologyNodeItem *m_pressed = nullptr;
    TopologyNodeItem *m_firstEnd = nullptr;
    TopologyNodeItem *m_lastEnd = nullptr;
    TopologyNodeItem *m_chainEnd = nullptr;
    TopologyNodeItem *m_target = nullptr;
    QList<TopologyNodeItem *> m_selection;
    QRectF m_lastDirty;
    CanvasLinkTable m_ghostLinks;
    std::list<quint32> m_chain;
    quint8 m_chainLinkPoint = OwnNode;
    qint32 m_subDeviceGroup = -1;
    quint32 m_chainRoot = NoFixture;
    quint8 m_chainRootPort = OwnNode;
    quint32 m_rootTemplateId = NoFixture;
    std::map<FixTemplateKey, qint32> m_allowedTypes;
    bool m_savedTopologyVisible = true;
    CanvasScenePrivate *m_scene = nullptr;
    FixtureTopology *m_topology;
    QPoint m_pressScreenPos;
};
