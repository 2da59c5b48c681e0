/*
 * Carries out the project edits behind the fixture, group and layer commands, along with the
 * geometry they need. Edits go through Archive::editObject and belong to the caller's open
 * transaction, while several sources, such as the fixtures to copy or the group to remove, are
 * read in their committed state. Relations are stored twice, as an id in the fixture and a member
 * set in the layer or group, so some helpers update both sides and others leave one side to the
 * caller. Copying and regrouping rely on a fixed order of steps, because later steps use ids or
 * placements that earlier ones produce.
 */
#include "command_helpers/FixtureEditHelpers.h"

#include "command_helpers/GeometryCache.h"
#include "command_helpers/StackingOrder.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <cmath>
#include <vector>

namespace {

// Applies the change to each listed fixture as edited in the open transaction.
template<class Change> void editFixtures(const Bitvector &fixtureIds, const Change &change)
{
    // An id that yields no Fixture is passed over, and the remaining ids are still edited.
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
    // Returns before editObject, so no edit is requested for an id that stands for no fixture.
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
    // A size of 100 x 50 at scale 2 gives 200 x 100, and so a rectangle from (-200, -100) that is
    // 600 wide and 300 high.
    return QRectF(-width, -height, 3 * width, 3 * height);
}

namespace {

// The edit preset's position part as edited in the open transaction; null when it has none.
PositionPreset *editedPositions(const Archive::ObjectPtr &editedPreset)
{
    // The returned pointer leads into the edited preset, so callers keep the object handle in a
    // local variable while they use it.
    auto *preset = editedPreset.as<Preset>();
    return preset ? preset->positionPreset.get() : nullptr;
}

} // namespace

// The members' own groupId and positions are not changed here; the returned offset is what a
// caller needs to make the positions relative to the group.
QPointF createGroupObject(const Bitvector &members, quint32 &groupId, const QRectF &bounds)
{
    Archive::ObjectId id = groupId;
    Archive::addObject(GROUP_ARRAY_ID, id, Archive::ObjectPtr(std::make_shared<Group>(members)));
    groupId = id;
    const QPointF offset = bounds.topLeft();
    // The anchor is relative to the offset: bounds at (10, 20) of size 40 x 30 give the offset
    // (10, 20) and the anchor (20, 15).
    const QPointF anchor((0.5 * bounds.width() + bounds.x()) - bounds.x(),
                         (0.5 * bounds.height() + bounds.y()) - bounds.y());
    const Archive::ObjectPtr preset = Archive::editObject(editPresetRef);
    // When the id already has a placement, that one stays, but the function still returns the
    // top-left of the bounds.
    if (PositionPreset *positions = editedPositions(preset); positions && !positions->groupIds().count(groupId))
        positions->addGroupPlacement(groupId, offset, anchor, 0.0);
    return offset;
}

void removeGroupObject(const Bitvector &members, quint32 groupId, Archive::ConstObjectPtr &removedGroup,
                       GroupPlacement &placement)
{
    // Fetched first, because this reference is both what removeObject takes below and what the
    // caller needs later for restoreGroupObject.
    removedGroup = Archive::getObject(GROUP_ARRAY_ID, groupId);
    setFixturesGroup(members, Archive::INVALID_OBJECT);
    const Archive::ObjectPtr preset = Archive::editObject(editPresetRef);
    auto *edited = preset.as<Preset>();
    // The placement must be taken out before the members move, since its offset turns their
    // group-relative positions into absolute ones. A member at (5, 5) in a group placed at (100,
    // 50) ends at (105, 55).
    placement =
        edited && edited->positionPreset ? edited->positionPreset->removeGroupPlacement(groupId) : GroupPlacement();
    offsetFixtures(members, placement.offset);
    Archive::removeObject(GROUP_ARRAY_ID, removedGroup);
}

// Brings back the group object and its placement only. The members' groupId and positions are left
// to the caller, who gets the offset for that purpose.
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
    // Moves the lower end to the upper one: 540 leaves a remainder of -180 and becomes 180,
    // whereas 190 gives -170 and is kept.
    if (wrapped <= -180.0)
        wrapped += 360.0;
    return wrapped;
}

// Takes the sine and cosine rather than the angle, so that they are computed once for many points.
// By 90 degrees, (1, 0) about the origin becomes (0, 1), which looks clockwise where y points
// down.
QPointF rotatePoint(const QPointF &point, const QPointF &centre, double sine, double cosine)
{
    const double dx = point.x() - centre.x();
    const double dy = point.y() - centre.y();
    return QPointF(cosine * dx - sine * dy + centre.x(), sine * dx + cosine * dy + centre.y());
}

bool rotateFixtures(const Bitvector &fixtureIds, const QPointF &centre, double degrees)
{
    // Without this, a NaN or infinite angle would turn the positions and rotations of the listed
    // fixtures into NaN.
    if (!std::isfinite(degrees))
        return false;
    const double sine = std::sin(degrees * RadiansPerDegree);
    const double cosine = std::cos(degrees * RadiansPerDegree);
    const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    // Half the canvas pitch when the canvas is interpolated, otherwise half a unit, also when no
    // canvas properties are found. With 0.5, the centre (10, 10) gives the pivot (9.5, 9.5).
    const double half = canvas && canvas->interpolated ? 0.5 * canvas->pixelPitch : 0.5;
    const QPointF pivot = centre - QPointF(half, half);
    editFixtures(fixtureIds, [&](Fixture &fixture) {
        // Position and rotation change together by the same angle, so the fixtures keep their
        // arrangement relative to one another.
        fixture.rotation = wrapRotation(fixture.rotation + degrees);
        fixture.position = rotatePoint(fixture.position, pivot, sine, cosine);
    });
    return true;
}

namespace {

// The group a copy of a fixture of sourceGroup joins.
quint32 copyGroup(quint32 sourceGroup, const std::map<quint32, quint32> &groupIdMap)
{
    // An ungrouped source gives an ungrouped copy. With the map {3 -> 7}, a copy from group 3
    // joins 7 and one from group 4 stays in 4.
    if (sourceGroup == Archive::INVALID_OBJECT || groupIdMap.empty())
        return sourceGroup;
    const auto mapped = groupIdMap.find(sourceGroup);
    return mapped != groupIdMap.end() ? mapped->second : sourceGroup;
}

} // namespace

void addSeamItems(quint32 fixtureId, quint32 templateId)
{
    // The pending state is read because the template may have been added in this same transaction,
    // as happens when pasting.
    const auto fixtureTemplate = Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId);
    const auto *found = fixtureTemplate.as<FixtureTemplate>();
    if (!found || found->fixtureClass == FixtureClass::RootNode || found->fixtureClass == FixtureClass::Subdevice)
        return;
    // The items are requested under the fixture's own id, so that both arrays can be addressed
    // with one id.
    Archive::ObjectId itemsId = fixtureId;
    Archive::addObject(MIREL_ITEMS_ARRAY_ID, itemsId,
                       Archive::ObjectPtr(std::make_shared<MirelItems>(fixtureId, templateId)));
}

void duplicateFixtures(const Bitvector &sourceIds, const std::map<quint32, quint32> &groupIdMap, Bitvector &newIds,
                       quint32 &primaryId)
{
    const Archive::ObjectPtr trackerObject = Archive::editObject(fixtureUsageTrackerRef);
    auto *tracker = trackerObject.as<FixtureUsageTracker>();
    struct Link
    {
        quint32 source;
        quint8 index;
        quint32 target;
    };
    std::vector<Link> links;
    std::map<quint32, quint32> copyOf;
    // Kept apart because primaryId is overwritten in the loop, while the comparison must go on
    // using the source's id.
    const quint32 primarySource = primaryId;
    const qint32 stackingOrder = nextStackingOrder();
    for (const uint32_t sourceId : sourceIds) {
        // Reads the committed source, so changes made to it earlier in the open transaction do not
        // reach the copy.
        const Archive::ConstObjectPtr sourceObject = Archive::getObject(FIXTURE_ARRAY_ID, sourceId);
        const auto *source = sourceObject.as<Fixture>();
        if (!source)
            continue;
        for (const auto &[index, target] : source->links) {
            // Links that leave the set are dropped here. The others are noted by source id, as the
            // copy of the target may not exist yet.
            if (target != Archive::INVALID_OBJECT && sourceIds.test(target))
                links.push_back({sourceId, index, target});
        }
        const Archive::ObjectPtr copyObject = source->duplicate();
        auto *copy = copyObject.as<Fixture>();
        // The stacking order, layer and group are assigned explicitly, before the copy is added
        // and before the tracker sees it.
        copy->zOrder = stackingOrder;
        copy->layerId = source->layerId;
        copy->groupId = copyGroup(source->groupId, groupIdMap);
        Archive::ObjectId copyId = Archive::INVALID_OBJECT;
        Archive::addObject(FIXTURE_ARRAY_ID, copyId, copyObject);
        addSeamItems(copyId, source->templateId);
        if (tracker)
            tracker->addFixture(*copy);
        newIds.set(copyId, true);
        copyOf[sourceId] = copyId;
        if (sourceId == primarySource)
            primaryId = copyId;
        // The copy already names its layer and group; these two blocks enter it in their member
        // sets so that both sides agree.
        if (copy->layerId != Archive::INVALID_OBJECT) {
            const Archive::ObjectPtr layer = Archive::editObject(LAYER_ARRAY_ID, copy->layerId);
            if (auto *edited = layer.as<Layer>())
                edited->addFixture(copyId);
        }
        if (copy->groupId != Archive::INVALID_OBJECT) {
            const Archive::ObjectPtr group = Archive::editObject(GROUP_ARRAY_ID, copy->groupId);
            if (auto *edited = group.as<Group>())
                edited->addFixture(copyId);
        }
    }
    advanceStackingOrder();
    // Runs after the copies are made, so a link from source 3 to source 8 finds both. A target
    // that could not be read has no copy and its link is skipped; the source is certain to be in
    // the map, as links are noted only for sources that were read.
    for (const Link &link : links) {
        const auto target = copyOf.find(link.target);
        if (target != copyOf.end())
            setFixtureLink(copyOf.at(link.source), link.index, target->second);
    }
}

void swapFixtureLayers(std::map<quint32, quint32> &layers)
{
    for (auto &[fixtureId, layerId] : layers) {
        const Archive::ObjectPtr fixtureObject = Archive::editObject(FIXTURE_ARRAY_ID, fixtureId);
        auto *fixture = fixtureObject.as<Fixture>();
        // The entry keeps its layer when the fixture cannot be edited.
        if (!fixture)
            continue;
        const quint32 formerLayerId = fixture->layerId;
        // Removal comes before adding: if the entry names the layer the fixture is already on, the
        // opposite order would leave it out of that layer's set.
        if (formerLayerId != Archive::INVALID_OBJECT) {
            const Archive::ObjectPtr former = Archive::editObject(LAYER_ARRAY_ID, formerLayerId);
            if (auto *edited = former.as<Layer>())
                edited->removeFixture(fixtureId);
        }
        if (layerId != Archive::INVALID_OBJECT) {
            const Archive::ObjectPtr target = Archive::editObject(LAYER_ARRAY_ID, layerId);
            if (auto *edited = target.as<Layer>())
                edited->addFixture(fixtureId);
        }
        fixture->layerId = layerId;
        // Fixture 4 on layer 1 with the entry 2 ends on layer 2 with the entry 1, so a second call
        // takes it back.
        layerId = formerLayerId;
    }
}

SubDeviceLocation locateSubDevice(quint64 nodeAddress)
{
    const SubDeviceLocation none;
    // Low 16 bits of zero denote the root node itself, which has no place on a port.
    if ((nodeAddress & 0xFFFF) == 0)
        return none;
    const auto trackerObject = Archive::getObject(fixtureUsageTrackerRef);
    const auto *tracker = trackerObject.as<FixtureUsageTracker>();
    if (!tracker)
        return none;
    // Clearing the low 16 bits turns the node's address into that of its root, the key for the
    // tracker lookup.
    const quint32 rootId = tracker->fixtureOfNode(nodeAddress & ~quint64(0xFFFF));
    if (rootId == Archive::INVALID_OBJECT)
        return none;
    const auto rootObject = Archive::getObject(FIXTURE_ARRAY_ID, rootId);
    const auto *root = rootObject.as<Fixture>();
    if (!root)
        return none;
    const auto templateObject = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, root->templateId);
    const auto *rootTemplate = templateObject.as<FixtureTemplate>();
    if (!rootTemplate)
        return none;
    const quint8 slot = quint8(nodeAddress & 0xFF);
    const quint32 port = rootTemplate->portOfSubDeviceAddress(slot);
    // This value means that the slot belongs to no port. Leaving here also comes before the
    // division by portCount below.
    if (port == 0xFFFFFFFF)
        return none;
    // Slots count from 1 and are split evenly over the ports. With 4 ports each has 64 slots, so
    // slot 70 on port 1 gets the index 70 - 1 - 64 = 5.
    const quint32 slotsPerPort = 256u / rootTemplate->portCount;
    return {qint32(rootId), quint8(port), quint8((slot - 1u - port * slotsPerPort) & 0xFF)};
}

QRectF rotatedBounds(const QPointF &position, const FixtureTemplate &fixtureTemplate, double degrees)
{
    // Only the width and height are used; the rectangle's own origin plays no part.
    const QRectF rect = GeometryCache::instance().templateRect(fixtureTemplate, false);
    const double w = rect.width();
    const double h = rect.height();
    // Into [0, 360) for every angle, not only those above -360.
    double a = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here.
    if (a < 0)
        a += 360.0;
    // A tiny negative angle such as -1e-20 rounds to exactly 360 in the addition above and would
    // otherwise land in the last quadrant's formula.
    if (a >= 360.0)
        a = 0.0;
    const double s = std::sin(a * M_PI / 180);
    const double c = std::cos(a * M_PI / 180);
    const double x = position.x();
    const double y = position.y();
    // The turned corners lie at (0, 0), (c*w, s*w), (-s*h, c*h) and their sum. Within a quadrant
    // the signs of s and c are fixed, so each branch can name the outermost corners directly. For
    // w = 4, h = 2 at (10, 10), 90 degrees takes the second branch and gives (8, 10) with size 2 x
    // 4; 270 takes the last and gives (10, 6) with the same size.
    if (a < 90)
        return QRectF(x - s * h, y, c * w + s * h, s * w + c * h);
    if (a < 180)
        return QRectF(x + c * w - s * h, y + c * h, s * h - c * w, s * w - c * h);
    if (a < 270)
        return QRectF(x + c * w, y + s * w + c * h, -c * w - s * h, -c * h - s * w);
    return QRectF(x, y + s * w, c * w - s * h, c * h - s * w);
}
