#pragma once
// What the association tool and the fixture painter need of the canvas: of a fixture item its
// fixture id (-1 for an item that stands for a fixture not yet created, which the tool may
// delete), template key, layer, the state bits it paints (association, placing), its link points,
// its graphics item (position, rotation, bounding rectangle, scene mapping) and, for the painter's
// ghost and temporary items, the template it shows, the rear-view flag and a relayout after a
// pitch change; of the scene the item of a fixture and a new item for a template. The canvas's
// fixture items and scene implement these; what an item or scene does not offer has a harmless
// default (a scene that makes no items leaves the painter to its plain ones). Main thread only.

#include "zentavo_objects/FixTemplateKey.h"

#include <QPointF>
#include <QRectF>

class QGraphicsItem;

class AssociationCanvasItem
{
public:
    // The association state bits.
    static constexpr qint32 HoveredTarget = 0x10;
    static constexpr qint32 Proposed = 0x20;
    static constexpr qint32 LookAhead = 0x40;
    static constexpr qint32 Associated = 0x80;
    // Being placed (the painter's ghost): drawn translucent above every other canvas item.
    static constexpr qint32 Placing = 0x200;
    // The template class of an item that shows no template.
    static constexpr qint32 NoTemplateClass = 4;

    virtual ~AssociationCanvasItem() = default;

    virtual qint32 fixtureId() const = 0;
    virtual FixTemplateKey templateKey() const = 0;
    virtual qint32 layerId() const = 0;
    virtual qint32 state() const = 0;
    virtual void setState(qint32 mask) = 0;
    virtual void clearState(qint32 mask) = 0;
    // In item coordinates; 255 is the default link point.
    virtual QPointF linkOutPoint(quint8 linkPoint) const = 0;
    virtual QPointF linkInPoint() const = 0;
    virtual QGraphicsItem *graphicsItem() = 0;

    // The template shown; an invalid key (or one of no known template) shows an empty outline.
    virtual void setTemplateKey(const FixTemplateKey &) { }
    // The FixtureClass of the template shown, NoTemplateClass without one.
    virtual qint32 templateClass() const { return NoTemplateClass; }
    // The canvas is edited from behind: the item is drawn mirrored.
    virtual void setRearView(bool) { }
    // Lays the item out again after the canvas pixel pitch changed.
    virtual void relayout() { }
};

class AssociationCanvasScene
{
public:
    virtual ~AssociationCanvasScene() = default;
    // Null when the fixture has no item.
    virtual AssociationCanvasItem *fixtureItem(qint32 fixtureId) const = 0;
    // A new item (fixture id -1) showing the template, a child of parent; owned by the caller.
    // Null when the scene makes none.
    virtual AssociationCanvasItem *createFixtureItem(const FixTemplateKey &, QGraphicsItem *) { return nullptr; }
};
