/*
 * Edits fixtures and groups inside the transaction the caller has open, and does the angle and
 * point arithmetic for that. Fixture changes go through editFixtures, which skips ids that do not
 * yield a Fixture. A group consists of its Group object, the groupId of its members and a
 * placement in the edit preset, and the create, remove and restore functions keep these in step
 * only together with their callers.
 */
#include "commands/helpers/FixtureEditHelpers.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <cmath>

namespace {

constexpr double RadiansPerDegree = 0.017453292519943295;

// Applies the change to each listed fixture as edited in the open transaction.
template<class Change> void editFixtures(const Bitvector &fixtureIds, const Change &change)
{
    for (uint32_t fixtureId : fixtureIds) {
        const Archive::ObjectPtr edited = Archive::editObject(FIXTURE_ARRAY_ID, fixtureId);
        if (auto *fixture = edited.as<Fixture>())
            change(*fixture);
    }
}

} // namespace

void setFixturesGroup(const Bitvector &fixtureIds, quint32 groupId)
{
    editFixtures(fixtureIds, [groupId](Fixture &fixture) { fixture.groupId = groupId; });
}

void offsetFixtures(const Bitvector &fixtureIds, const QPointF &delta)
{
    editFixtures(fixtureIds, [&delta](Fixture &fixture) { fixture.position += delta; });
}

void setFixtureLink(quint32 fixtureId, quint8 linkIndex, quint32 targetId)
{
    // An invalid source fixture is accepted and ignored, while an invalid targetId is passed on
    // and leaves the link without a target.
    if (fixtureId == Archive::INVALID_OBJECT)
        return;
    const Archive::ObjectPtr edited = Archive::editObject(FIXTURE_ARRAY_ID, fixtureId);
    if (auto *fixture = edited.as<Fixture>())
        fixture->setLinkTarget(targetId, linkIndex);
}

QRectF surroundingRect(const QSize &size, double scale)
{
    const double width = size.width() * scale;
    const double height = size.height() * scale;
    return QRectF(-width, -height, 3 * width, 3 * height);
}

namespace {

// The edit preset's position part as edited in the open transaction; null when it has none.
PositionPreset *editedPositions(const Archive::ObjectPtr &editedPreset)
{
    auto *preset = editedPreset.as<Preset>();
    return preset ? preset->positionPreset.get() : nullptr;
}

} // namespace

// Adds the group and its placement but leaves the members' groupId and positions alone; the caller
// gets the offset to adjust them. The anchor is the centre of the bounds relative to their
// top-left corner: bounds at (40, 20) sized 100x60 give offset (40, 20) and anchor (50, 30).
QPointF createGroupObject(const Bitvector &members, quint32 &groupId, const QRectF &bounds)
{
    Archive::ObjectId id = groupId;
    Archive::addObject(GROUP_ARRAY_ID, id, Archive::ObjectPtr(std::make_shared<Group>(members)));
    // The placement below is keyed by this id, so it must be taken over from addObject first.
    groupId = id;
    const QPointF offset = bounds.topLeft();
    const QPointF anchor((0.5 * bounds.width() + bounds.x()) - bounds.x(),
                         (0.5 * bounds.height() + bounds.y()) - bounds.y());
    const Archive::ObjectPtr preset = Archive::editObject(editPresetRef);
    if (PositionPreset *positions = editedPositions(preset); positions && !positions->groupIds().count(groupId))
        positions->addGroupPlacement(groupId, offset, anchor, 0.0);
    return offset;
}

// Dissolves the group and hands back what restoreGroupObject needs to bring it back. The group
// object is fetched before anything changes, because it is also the handle for the removal at the
// end.
void removeGroupObject(const Bitvector &members, quint32 groupId, Archive::ConstObjectPtr &removedGroup,
                       GroupPlacement &placement)
{
    removedGroup = Archive::getObject(GROUP_ARRAY_ID, groupId);
    setFixturesGroup(members, Archive::INVALID_OBJECT);
    const Archive::ObjectPtr preset = Archive::editObject(editPresetRef);
    auto *edited = preset.as<Preset>();
    placement =
        edited && edited->positionPreset ? edited->positionPreset->removeGroupPlacement(groupId) : GroupPlacement();
    // Member positions are relative to the group's offset, so adding it keeps the members of an
    // unrotated group where they stood.
    offsetFixtures(members, placement.offset);
    Archive::removeObject(GROUP_ARRAY_ID, removedGroup);
}

// Brings back only the group and its placement and empties removedGroup. The members' groupId and
// positions are left to the caller, who gets the offset for that.
QPointF restoreGroupObject(quint32 groupId, Archive::ConstObjectPtr &removedGroup, const GroupPlacement &placement)
{
    Archive::restoreObject(GROUP_ARRAY_ID, removedGroup);
    removedGroup.reset();
    const Archive::ObjectPtr preset = Archive::editObject(editPresetRef);
    if (PositionPreset *positions = editedPositions(preset))
        positions->addGroupPlacement(groupId, placement.offset, placement.anchorPos, 0.0);
    return placement.offset;
}

double wrapRotation(double degrees)
{
    // remainder gives [-180, 180] in one step, where loops of 360 would never end for huge or
    // infinite angles (they come from the clipboard and remote clients).
    double wrapped = std::remainder(degrees, 360.0);
    // The range is (-180, 180], so the lower end moves to the upper one: 540 leaves a remainder of
    // -180 and becomes 180. NaN, which an infinite angle yields, fails the comparison and is
    // returned.
    if (wrapped <= -180.0)
        wrapped += 360.0;
    return wrapped;
}

// Takes the sine and cosine ready-made so that one pair serves a whole set of fixtures. A quarter
// turn about the origin takes (10, 0) to (0, 10).
QPointF rotatePoint(const QPointF &point, const QPointF &centre, double sine, double cosine)
{
    const double dx = point.x() - centre.x();
    const double dy = point.y() - centre.y();
    return QPointF(cosine * dx - sine * dy + centre.x(), sine * dx + cosine * dy + centre.y());
}

bool rotateFixtures(const Bitvector &fixtureIds, const QPointF &centre, double degrees)
{
    // Tested before any edit, so a refused angle leaves the fixtures unchanged.
    if (!std::isfinite(degrees))
        return false;
    const double sine = std::sin(degrees * RadiansPerDegree);
    const double cosine = std::cos(degrees * RadiansPerDegree);
    const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    // Half a pixel pitch in canvas units: 2 for an interpolated canvas with pitch 4, otherwise
    // 0.5, also when there is no canvas object.
    const double half = canvas && canvas->interpolated ? 0.5 * canvas->pixelPitch : 0.5;
    const QPointF pivot = centre - QPointF(half, half);
    editFixtures(fixtureIds, [&](Fixture &fixture) {
        fixture.rotation = wrapRotation(fixture.rotation + degrees);
        fixture.position = rotatePoint(fixture.position, pivot, sine, cosine);
    });
    return true;
}
