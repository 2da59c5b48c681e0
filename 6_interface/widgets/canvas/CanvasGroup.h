#pragma once
// The graphics item of one group of fixtures on the editing canvas: a translucent outline in the
// group colour around the members, an optional name label along the outline's first edge at a
// fixed screen size (10.5 pt), and the group's anchor, shown while the group is selected. The
// item stays at the scene origin: its polygon is already in scene coordinates, from the canvas
// geometry cache. The canvas scene owns it (one per Group, at the top level, shown in the edit
// display modes only). GUI thread only.

#include <QBrush>
#include <QGraphicsItem>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>

class CanvasGroupAnchor;
class Group;

class CanvasGroup : public QGraphicsItem
{
public:
    // Above every fixture item but the placing previews.
    static constexpr double GroupZValue = 1000000004;

    explicit CanvasGroup(QGraphicsItem *parent = nullptr);
    ~CanvasGroup() override;
    CanvasGroup(const CanvasGroup &) = delete;
    CanvasGroup &operator=(const CanvasGroup &) = delete;

    // Id, geometry, member bounds, name and colour of the group, and its anchor.
    void updateFromGroup(const Group &group);
    // The outline and anchor position from the geometry cache (live control and drags included).
    void refreshGeometry();
    // The member bounds again; kept when the Group object is gone.
    void updateBounds();
    void setShowName(bool showName);

    int groupId() const { return m_groupId; }
    bool showName() const { return m_showName; }
    const QPolygonF &polygon() const { return m_polygon; }
    const QRectF &memberBounds() const { return m_memberBounds; }
    const QPen &outlinePen() const { return m_outlinePen; }
    const QBrush &labelBrush() const { return m_labelBrush; }
    CanvasGroupAnchor *anchor() const { return m_anchor; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    // Only a selected group opens the group menu; otherwise the menu of what lies below opens.
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void paintLabel(QPainter *painter) const;
    QRectF boundsOfMembers(const Group &group) const;

    int m_groupId = -1;
    bool m_showName = false;
    QPolygonF m_polygon;
    QRectF m_memberBounds = QRectF(0, 0, 0, 0);
    QPen m_outlinePen;
    QBrush m_labelBrush;
    QString m_name;
    CanvasGroupAnchor *m_anchor;
};
