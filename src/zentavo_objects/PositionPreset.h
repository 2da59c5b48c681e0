#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

#include <QPointF>
#include <QtGlobal>

#include <map>
#include <set>

// Where a preset places one group: offset, anchor position and rotation (degrees).
struct GroupPlacement : StandInValue<GroupPlacement, 118>
{
    static constexpr const char *className = "GroupPlacement";

    QPointF offset;
    QPointF anchorPos;
    double rotation = 0.0;
};

// The group placements of a preset, by group id.
struct PositionPreset : StandInValue<PositionPreset, 105>
{
    static constexpr const char *className = "PositionPreset";

    std::map<quint32, GroupPlacement> placements;
    std::set<quint32> groupIds;
};
