/*
 * Colours a group's anchor disc and places it from the committed preset, not from a drag preview.
 */
#include "widgets/canvas/CanvasGroupAnchor.h"

#include "command_helpers/PresetDirectory.h"
#include "zentavo_objects/Group.h"

#include <QBrush>

CanvasGroupAnchor::CanvasGroupAnchor(QGraphicsItem *parent) : QGraphicsEllipseItem(-5, -5, 10, 10, parent)
{
    setFlags(ItemIsMovable | ItemIgnoresTransformations);
}

CanvasGroupAnchor::~CanvasGroupAnchor() = default;

void CanvasGroupAnchor::updateFromGroup(const Group &group)
{
    m_groupId = int(group.id());
    QColor colour = group.colour;
    colour.setAlpha(255);
    setBrush(QBrush(colour));
    Archive::ConstObjectPtr holder;
    const Preset *preset = committedCurrentPreset(holder);
    GroupPlacement placement;
    if (preset && preset->positionPreset)
        placement = preset->positionPreset->groupPlacement(group.id());
    // The parent item stays at the scene origin, so this position in parent coordinates is also
    // the scene position.
    setPos(placement.offset + placement.anchorPos);
}
