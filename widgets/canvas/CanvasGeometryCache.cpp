/*
 * Keeps the placed geometry of each fixture and group and works it out on demand. reload() fills
 * the entries from the committed archive objects; changes of scale, drag or live control then mark
 * entries stale, and the const getters recompute a marked entry and clear its mark. Fixture and
 * group results depend on each other: a group's polygon is built from its members' local
 * transforms, while a member's scene transform contains the group's placement, so both sides must
 * be marked together. Drag and live control offsets are folded into the results only, never into
 * the archive objects.
 */
#include "widgets/canvas/CanvasGeometryCache.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "vortan_core/Log.h"

#include <cmath>
#include <limits>

namespace {

// rebuildLiveControlIndex() keeps only live control values with one of these three codes and the
// group target kind; applyLiveControlValue() chooses the offset to set by the code.
constexpr quint8 XOffsetCode = 14;
constexpr quint8 YOffsetCode = 15;
constexpr quint8 RotationOffsetCode = 16;
constexpr quint8 GroupTargetKind = 2;

CanvasGeometryCache *theCache = nullptr;

QTransform translation(const QPointF &by)
{
    return QTransform::fromTranslate(by.x(), by.y());
}

// T(-p) * R(a) * T(p): turns about p.
QTransform rotationAbout(const QPointF &pivot, double degrees)
{
    return translation(-pivot) * QTransform().rotate(degrees) * translation(pivot);
}

// A missing preset, or one without a position preset, gives a default placement, so callers need
// no check of their own.
GroupPlacement placementOf(const Archive::ConstObjectPtr &presetObject, quint32 groupId)
{
    const auto *preset = presetObject.as<Preset>();
    if (!preset || !preset->positionPreset)
        return GroupPlacement();
    return preset->positionPreset->groupPlacement(groupId);
}

bool exactlyZero(const QPointF &p)
{
    // NaN counts as a movement.
    return p.x() == 0 && p.y() == 0;
}

} // namespace

CanvasGeometryCache &CanvasGeometryCache::instance()
{
    // Created on first use and installed as the GeometryCache at once. The check takes no lock.
    if (!theCache) {
        theCache = new CanvasGeometryCache;
        GeometryCache::install(theCache);
    }
    return *theCache;
}

void CanvasGeometryCache::destroyInstance()
{
    // The destructor uninstalls the cache and resets theCache, so a second call deletes null and a
    // later instance() builds a new cache.
    delete theCache;
}

CanvasGeometryCache::CanvasGeometryCache() = default;

CanvasGeometryCache::~CanvasGeometryCache()
{
    if (theCache == this) {
        GeometryCache::install(nullptr);
        theCache = nullptr;
    }
}

void CanvasGeometryCache::reload()
{
    const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    // The scale comes first: the template rectangles and the live control offsets computed below
    // are both multiplied out with it.
    if (canvas)
        setCanvasProperties(canvas->interpolated, canvas->pixelPitch);
    m_currentPreset = Archive::getObject(editPresetRef);
    for (auto it = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); it.next();) {
        const auto *fixture = it.object().as<Fixture>();
        if (!fixture)
            continue;
        if (it.id() >= FixtureSlots) {
            logMessage(LogPriorities::Warning, "Canvas geometry: fixture id %u is outside the canvas, skipped",
                       it.id());
            continue;
        }
        // An entry that is already present is kept as it is; only missing ids are filled in.
        const auto [entry, added] = m_fixtures.try_emplace(it.id());
        if (!added)
            continue;
        // The object must be stored before updateTemplateGeometry(), which finds the template
        // through it.
        entry->second.fixture = it.object();
        updateTemplateGeometry(entry->second);
        entry->second.dirty = true;
    }
    for (auto it = Archive::ConstArrayIterator::committed(GROUP_ARRAY_ID); it.next();) {
        if (!it.object().as<Group>())
            continue;
        if (it.id() >= GroupSlots) {
            logMessage(LogPriorities::Warning, "Canvas geometry: group id %u is outside the canvas, skipped", it.id());
            continue;
        }
        const auto [entry, added] = m_groups.try_emplace(it.id());
        if (added) {
            entry->second.group = it.object();
            // ObjectStale is left out because the group object has just been read.
            entry->second.flags = PolygonStale | TransformStale;
        }
    }
    const auto profile = Archive::getObject(liveControlProfileRef).as<LiveControlProfile>();
    m_liveControlEnabled = profile && profile->enabled;
    rebuildLiveControlIndex();
    // The values already received (static DMX sends no change) place their groups now.
    for (const auto &[valueId, target] : m_liveControlByValue) {
        const auto value = Archive::getObject(LIVE_CONTROL_ARRAY_ID, valueId).as<LiveControlValue>();
        // The group is marked only after its offset is stored, and only if the value was accepted.
        if (value && applyLiveControlValue(target.first, target.second, value->value))
            refreshGroup(target.first);
    }
}

void CanvasGeometryCache::clear()
{
    m_currentPreset = Archive::ConstObjectPtr();
    m_liveControlEnabled = false;
    m_liveControlByValue.clear();
    m_liveControlTargets.clear();
    // Offsets live in a fixed array outside the group entries, so they need their own reset;
    // otherwise a group id reused by the next project would start out displaced.
    m_liveControlOffsets.fill(LiveControlOffset());
    m_fixtures.clear();
    m_groups.clear();
}

QRectF CanvasGeometryCache::templateRect(const FixtureTemplate &fixtureTemplate, bool unscaled) const
{
    return templateRectOn(fixtureTemplate, unscaled, m_interpolated, m_scale);
}

QRectF CanvasGeometryCache::fixtureRect(quint32 fixtureId) const
{
    return m_fixtures[fixtureId].rect;
}

QTransform CanvasGeometryCache::fixtureTransform(quint32 fixtureId, bool withGroup) const
{
    FixtureEntry &entry = m_fixtures[fixtureId];
    const auto *fixture = entry.fixture.as<Fixture>();
    // A clean entry is answered from its two stored matrices. So is an entry without a fixture
    // object, which stays dirty until it gets one.
    if (!entry.dirty || !fixture)
        return withGroup ? entry.sceneTransform : entry.localTransform;
    ++m_recomputed;
    const bool dragged = dragMode == DragFixtures && dragIds.test(fixtureId);
    const bool moveDrag = dragged && !exactlyZero(m_dragOffset);
    const bool rotateDrag = dragged && m_dragRotation != 0;

    // In a QTransform product the left factor acts first: the fixture turns about its own origin
    // and is then moved to its position plus half a scene unit step. At scale 1 a fixture at (10,
    // 20) has its origin at (10.5, 20.5).
    QTransform local =
        QTransform().rotate(fixture->rotation) * translation(fixture->position + QPointF(m_halfScale, m_halfScale));
    QTransform scene;
    // A group id beyond the slots is treated like no group, and then the local and the scene
    // transform are the same.
    if (fixture->groupId == Archive::INVALID_OBJECT || fixture->groupId >= GroupSlots) {
        if (rotateDrag)
            local = local * rotationAbout(rotationPivot, m_dragRotation);
        scene = local;
        if (moveDrag) {
            local = local * translation(m_dragOffset);
            scene = scene * translation(m_dragOffset);
        }
    } else {
        const quint32 group = fixture->groupId;
        const GroupPlacement placement = placementOf(m_currentPreset, group);
        if (rotateDrag) {
            // The pivot is given in scene coordinates, but the turn is applied before the group's
            // placement, so the pivot is taken back through the inverse group transform first.
            const QPointF pivot = groupTransform(group).inverted().map(rotationPivot);
            local = local * rotationAbout(pivot, m_dragRotation);
        }
        scene = local;
        const bool groupDrag = dragMode == DragGroups && dragIds.test(group);
        const LiveControlOffset live = liveControl(group);
        QPointF t = placement.offset + QPointF(live.x, live.y);
        if (moveDrag)
            t += m_dragOffset;
        scene = scene * translation(t);
        const double r = placement.rotation + live.rotation;
        if (r != 0) {
            // Moving by t and then turning about anchorPos + t equals turning about anchorPos and
            // then moving by t, the order groupTransform() uses. With anchor (10, 0), t (5, 0) and
            // 90 degrees, the point (0, 0) goes to (5, 0) and then to (15, -10).
            scene = scene * rotationAbout(placement.anchorPos + t, r);
            if (moveDrag) {
                // The drag in group space: undone by the group's and the fixture's turns.
                const QPointF d =
                    QTransform().rotate(-fixture->rotation).map(QTransform().rotate(-r).map(m_dragOffset));
                // translate() acts before the turns already in the matrix, so d passes through the
                // fixture's turn and then the group's and comes out as the drag itself. With an
                // unrotated fixture and r = 90, a drag of (10, 0) gives d = (0, -10), which the
                // group turns back into (10, 0).
                local = QTransform(local).translate(d.x(), d.y());
            }
        } else if (moveDrag) {
            local = local * translation(m_dragOffset);
        }
        // The local transform moves too, because groupPolygon() builds on local transforms;
        // groupTransform() adds the same drag to its anchor, and so the polygon and the members
        // stay together.
        if (groupDrag) {
            local = local * translation(m_dragOffset);
            scene = scene * translation(m_dragOffset);
        }
    }
    entry.localTransform = local;
    entry.sceneTransform = scene;
    entry.dirty = false;
    return withGroup ? scene : local;
}

double CanvasGeometryCache::fixtureRotation(quint32 fixtureId, bool withGroup) const
{
    const QTransform transform = fixtureTransform(fixtureId, withGroup);
    // Mapping two points and subtracting removes the translation, leaving the direction of the
    // turned x axis.
    const QPointF axis = transform.map(QPointF(1, 0)) - transform.map(QPointF(0, 0));
    double degrees = std::atan2(axis.y(), axis.x()) * 57.29577951308232;
    // The result lies above -180 and up to 180 inclusive: a fixture turned by 270 reports -90, and
    // -180 becomes 180.
    while (degrees <= -180)
        degrees += 360;
    while (degrees > 180)
        degrees -= 360;
    return degrees;
}

CanvasGeometryCache::GroupEntry &CanvasGeometryCache::groupEntry(quint32 groupId) const
{
    GroupEntry &entry = m_groups[groupId];
    // The object is read again only when marked. Something that is not a group is stored as null,
    // and the flag is cleared either way, so a missing group is not looked up on each call.
    if (entry.flags & ObjectStale) {
        entry.group = Archive::getObject(GROUP_ARRAY_ID, groupId);
        if (!entry.group.as<Group>())
            entry.group = Archive::ConstObjectPtr();
        entry.flags &= ~ObjectStale;
    }
    return entry;
}

QTransform CanvasGeometryCache::groupTransform(quint32 groupId) const
{
    GroupEntry &entry = groupEntry(groupId);
    if (entry.flags & TransformStale) {
        const GroupPlacement placement = placementOf(m_currentPreset, groupId);
        QPointF anchor = placement.anchorPos;
        // Only the anchor follows the drag, not the offset: the members' local transforms already
        // contain it, and adding it here as well would move the polygon twice.
        if (dragMode == DragGroups && dragIds.test(groupId))
            anchor += m_dragOffset;
        const LiveControlOffset live = liveControl(groupId);
        const QPointF offset = placement.offset + QPointF(live.x, live.y);
        const double r = placement.rotation + live.rotation;
        entry.transform = r != 0 ? rotationAbout(anchor, r) * translation(offset) : translation(offset);
        entry.flags &= ~TransformStale;
    }
    return entry.transform;
}

const QPolygonF &CanvasGeometryCache::groupPolygon(quint32 groupId) const
{
    GroupEntry &entry = groupEntry(groupId);
    if (entry.flags & PolygonStale) {
        // The members are bounded in group space and the box is turned afterwards, so the outline
        // of a rotated group is a rotated rectangle, not an upright box around it.
        if (const auto *group = entry.group.as<Group>())
            entry.polygon = groupTransform(groupId).map(QPolygonF(fixturesBoundingRect(group->fixtureBitset(), false)));
        else
            entry.polygon = QPolygonF(QRectF());
        entry.flags &= ~PolygonStale;
    }
    return entry.polygon;
}

QPointF CanvasGeometryCache::groupAnchorPosition(quint32 groupId) const
{
    const GroupPlacement placement = placementOf(m_currentPreset, groupId);
    const LiveControlOffset live = liveControl(groupId);
    // The rotation plays no part, since a turn about the anchor leaves it in place. Anchor (100,
    // 50), offset (10, 0) and a live x of 5 give (115, 50).
    QPointF anchor = placement.anchorPos + placement.offset + QPointF(live.x, live.y);
    if (dragMode == DragGroups && dragIds.test(groupId))
        anchor += m_dragOffset;
    return anchor;
}

QRectF CanvasGeometryCache::fixturesBoundingRect(const Bitvector &fixtureIds, bool withGroup) const
{
    // Uniting with a null rectangle returns the other one, so the empty start value does not pull
    // the bounds to the origin. Ids without an entry are passed over.
    QRectF bounds;
    for (const quint32 id : fixtureIds) {
        const auto entry = m_fixtures.find(id);
        if (entry != m_fixtures.end())
            bounds |= fixtureTransform(id, withGroup).map(entry->second.outline).boundingRect();
    }
    return bounds;
}

QRectF CanvasGeometryCache::groupsBoundingRect(const Bitvector &groupIds) const
{
    QRectF bounds;
    for (const quint32 id : groupIds) {
        const auto entry = m_groups.find(id);
        if (entry == m_groups.end())
            continue;
        // The members are bounded with their group placement applied, so the result is an upright
        // box in scene coordinates.
        if (const auto *group = entry->second.group.as<Group>())
            bounds |= fixturesBoundingRect(group->fixtureBitset(), true);
    }
    return bounds;
}

void CanvasGeometryCache::setDragOffset(const QPointF &offset)
{
    // An unchanged offset keeps the cached results. dragMode and dragIds must already describe the
    // drag, as they decide which entries get marked.
    if (offset == m_dragOffset)
        return;
    m_dragOffset = offset;
    invalidateDragPreview();
}

void CanvasGeometryCache::setDragRotation(double degrees)
{
    if (degrees == m_dragRotation)
        return;
    m_dragRotation = degrees;
    invalidateDragPreview();
}

// Without a fixture or its template the entry keeps its previous kind, rectangle and outline.
void CanvasGeometryCache::updateTemplateGeometry(FixtureEntry &entry) const
{
    const auto *fixture = entry.fixture.as<Fixture>();
    if (!fixture)
        return;
    const auto *fixtureTemplate =
        Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).as<FixtureTemplate>();
    if (!fixtureTemplate)
        return;
    entry.kind = qint32(fixtureTemplate->fixtureClass);
    entry.rect = templateRect(*fixtureTemplate, false);
    entry.outline = templateOutline(*fixtureTemplate, false);
}

void CanvasGeometryCache::setCanvasProperties(bool interpolated, double pitch)
{
    // The pitch counts only on an interpolated canvas: a pitch of 4 gives scale 4 and half scale
    // 2, while without interpolation the scale is 1 whatever the pitch.
    const double scale = interpolated ? pitch : 1.0;
    if (scale == m_scale && interpolated == m_interpolated)
        return;
    m_scale = scale;
    m_interpolated = interpolated;
    m_halfScale = scale * 0.5;
    invalidateAll();
    // The new scale has to be in place by now, because templateRect() reads it from the members.
    for (auto &[id, entry] : m_fixtures)
        updateTemplateGeometry(entry);
}

void CanvasGeometryCache::invalidateAll()
{
    for (auto &[id, entry] : m_fixtures)
        entry.dirty = true;
    for (auto &[id, entry] : m_groups)
        entry.flags = PolygonStale | TransformStale;
}

void CanvasGeometryCache::refreshGroup(quint32 groupId)
{
    const auto entry = m_groups.find(groupId);
    if (entry == m_groups.end())
        return;
    entry->second.flags = PolygonStale | TransformStale;
    if (const auto *group = entry->second.group.as<Group>()) {
        // The scene transform of each member contains the group's placement, so marking the group
        // alone would leave its fixtures drawn at the old place.
        for (const quint32 member : group->fixtureBitset()) {
            const auto fixture = m_fixtures.find(member);
            if (fixture != m_fixtures.end())
                fixture->second.dirty = true;
        }
    }
}

void CanvasGeometryCache::invalidateDragPreview()
{
    if (dragMode == DragFixtures) {
        for (const quint32 id : dragIds) {
            const auto entry = m_fixtures.find(id);
            if (entry == m_fixtures.end())
                continue;
            entry->second.dirty = true;
            // Moving a member changes the box of its group, so that group is marked as well; its
            // other members keep their cached transforms.
            if (const auto *fixture = entry->second.fixture.as<Fixture>()) {
                const auto group = m_groups.find(fixture->groupId);
                if (group != m_groups.end())
                    group->second.flags = PolygonStale | TransformStale;
            }
        }
    } else if (dragMode == DragGroups) {
        for (const quint32 id : dragIds)
            refreshGroup(id);
    }
}

void CanvasGeometryCache::rebuildLiveControlIndex()
{
    m_liveControlByValue.clear();
    m_liveControlTargets.clear();
    for (auto it = Archive::ConstArrayIterator::committed(LIVE_CONTROL_ARRAY_ID); it.next();) {
        const auto *value = it.object().as<LiveControlValue>();
        if (!value || value->target != GroupTargetKind || value->group == Archive::INVALID_OBJECT)
            continue;
        if (value->code != XOffsetCode && value->code != YOffsetCode && value->code != RotationOffsetCode)
            continue;
        if (value->group >= GroupSlots) {
            logMessage(LogPriorities::Warning, "Canvas geometry: live control of group %u, outside the canvas, skipped",
                       value->group);
            continue;
        }
        const std::pair<quint32, quint8> target(value->group, value->code);
        // One value drives each pair of group and code. If two values aim at the x offset of the
        // same group, the first one met is used and the other ignored.
        if (m_liveControlTargets.count(target) || m_liveControlByValue.count(it.id()))
            continue;
        m_liveControlTargets.insert(target);
        m_liveControlByValue.emplace(it.id(), target);
    }
}

bool CanvasGeometryCache::applyLiveControlValue(quint32 groupId, quint8 code, double value)
{
    // Returns true only if an offset was stored. An infinite value is refused here and leaves the
    // previous offset in force.
    if (groupId >= GroupSlots || value == std::numeric_limits<double>::infinity())
        return false;
    LiveControlOffset &offset = m_liveControlOffsets[groupId];
    switch (code) {
    case XOffsetCode:
        // Positions are scaled to scene units and the rotation below is not: at scale 2.5 a value
        // of 4 moves the group by 10.
        offset.x = value * m_scale;
        return true;
    case YOffsetCode:
        offset.y = value * m_scale;
        return true;
    case RotationOffsetCode:
        offset.rotation = value;
        return true;
    default:
        return false;
    }
}

CanvasGeometryCache::LiveControlOffset CanvasGeometryCache::liveControl(quint32 groupId) const
{
    // While live control is off each group gets a zero offset, but the stored offsets stay and
    // count again once it is enabled.
    if (!m_liveControlEnabled || groupId >= GroupSlots)
        return LiveControlOffset();
    return m_liveControlOffsets[groupId];
}
