#pragma once
// Helpers of the fixture, group and layer edit commands. Those that edit the project run inside the
// calling thread's open edit transaction; surroundingRect, wrapRotation, rotatePoint and
// rotatedBounds compute only. Main thread.

#include "zentavo_objects/PositionPreset.h"

#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"

#include <QPointF>
#include <QRectF>
#include <QSize>

#include <cmath>
#include <map>

class FixtureTemplate;

// The rectangle of the size at the origin, at the scale, grown by its own size on every side:
// where fixtures may stand on a canvas of that size.
QRectF surroundingRect(const QSize &size, double scale);

// Each edits the listed fixtures: sets their group id (INVALID_OBJECT clears it; the group
// objects' member sets are not touched), or moves them by the delta.
void setFixturesGroup(const Bitvector &fixtureIds, quint32 groupId);
void offsetFixtures(const Bitvector &fixtureIds, const QPointF &delta);
// Points link linkIndex of the fixture at the target (INVALID_OBJECT erases the link); an
// INVALID_OBJECT fixture changes nothing.
void setFixtureLink(quint32 fixtureId, quint8 linkIndex, quint32 targetId);

// Creates a group of the members under the requested id (INVALID_OBJECT: the next free one; the
// id is written back) and places it in the edit preset at the bounds' top-left with its anchor at
// their centre (a placement the id already has is kept). Returns the offset.
QPointF createGroupObject(const Bitvector &members, quint32 &groupId, const QRectF &bounds);
// Takes the committed group out of the project: the members leave it and become absolute by the
// placement's offset; the group object and its placement go into the out parameters (an all-zero
// placement when it had none).
void removeGroupObject(const Bitvector &members, quint32 groupId, Archive::ConstObjectPtr &removedGroup,
                       GroupPlacement &placement);
// Puts a removed group back under its id with the placement (rotation 0) and empties the reference.
// Returns the offset.
QPointF restoreGroupObject(quint32 groupId, Archive::ConstObjectPtr &removedGroup, const GroupPlacement &placement);

inline constexpr double RadiansPerDegree = 0.017453292519943295;

// Both coordinates finite.
inline bool isFinitePoint(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// An angle in degrees brought into (-180, 180]; ends for every input (NaN stays NaN). Ordinary
// angles come out as repeated adding or subtracting of 360 would give them.
double wrapRotation(double degrees);

// The point turned about the centre by the angle of the sine and cosine.
QPointF rotatePoint(const QPointF &point, const QPointF &centre, double sine, double cosine);

// Turns the fixtures about the centre (less half the effective pitch) by the angle in degrees and
// adds the angle to their rotation. An angle that is not finite is refused: nothing changes and
// the answer is false.
bool rotateFixtures(const Bitvector &fixtureIds, const QPointF &centre, double degrees);

// Copies the committed source fixtures (ascending id) under new ids, all at the next stacking order
// number, which then advances once. Each copy joins its source's layer, and its source's group or,
// with a non-empty groupIdMap (source group -> group duplicated in the same command), the mapped
// group; a group the map lacks keeps the copy in the source's group. Links between sources are
// repeated between their copies; links leaving the set are dropped. The new ids are set in newIds;
// a primaryId among the sources becomes its copy's id.
void duplicateFixtures(const Bitvector &sourceIds, const std::map<quint32, quint32> &groupIdMap, Bitvector &newIds,
                       quint32 &primaryId);

// Adds the seam and module items (MirelItems) of a new fixture under its id, unless its template
// (as the open transaction sees it) is a root node or sub-fixture, or missing.
void addSeamItems(quint32 fixtureId, quint32 templateId);

// Moves each fixture (ascending id) to the layer its entry names and leaves its former layer in
// the entry, so that applying the same map again undoes it.
void swapFixtureLayers(std::map<quint32, quint32> &layers);

// Where a panel-network node hangs under its associated root node fixture.
struct SubDeviceLocation
{
    bool operator==(const SubDeviceLocation &other) const
    {
        return fixtureId == other.fixtureId && port == other.port && index == other.index;
    }

    qint32 fixtureId = -1;
    quint8 port = 255;
    quint8 index = 0;
};

// The root node fixture (committed tracker and objects), port and index on that port of the
// node's sub-device slot (low 16 bits); {-1, 255, 0} for the root node itself or when no fixture
// is associated with the root or its template spreads no sub-devices over ports.
SubDeviceLocation locateSubDevice(quint64 nodeAddress);

// The axis-aligned bounds of the template's canvas rectangle turned by the angle in degrees about
// its top-left corner placed at the position.
QRectF rotatedBounds(const QPointF &position, const FixtureTemplate &fixtureTemplate, double degrees);
