/*
 * Caches where fixtures and groups lie on the canvas: template rectangles and outlines,
 * transforms, group polygons and one merged path of the visible fixtures. The change handlers and
 * drag setters mostly just mark entries stale, and the const getters recompute them on the next
 * read. A fixture's scene transform combines its own position and rotation with its group's
 * placement in the current preset, the group's live-control offset and a running drag. Group
 * polygons are built from the members' outlines, so moving a member marks its group, and moving a
 * group marks its members. reload() fills an empty cache and clear() empties it again.
 */
#include "widgets/canvas/CanvasGeometryCache.h"

#include "appengine/layers/LayerCache.h"
#include "live_control/LiveControlTracker.h"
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

namespace {

// These three codes choose which part of a group's offset a live-control value drives. Values with
// other codes are left out of the index.
constexpr quint8 XOffsetCode = 14;
constexpr quint8 YOffsetCode = 15;
constexpr quint8 RotationOffsetCode = 16;
constexpr quint8 GroupTargetKind = 2;
// Compared with the fixture class of the template; entries of this kind are left out of the
// visible path.
constexpr qint32 RootNodeKind = 1;

// Set by instance() and reset by the destructor, so a later instance() call builds a new cache.
CanvasGeometryCache *theCache = nullptr;

QTransform translation(const QPointF &by)
{
    return QTransform::fromTranslate(by.x(), by.y());
}

// T(-p) * R(a) * T(p): turns about p.
QTransform rotationAbout(const QPointF &pivot, double degrees)
{
    // QTransform products apply from left to right: the pivot goes to the origin, the turn happens
    // there, and the pivot goes back. With pivot (10, 0) and 90 degrees, the point (11, 0) becomes
    // (1, 0), then (0, 1), then (10, 1).
    return translation(-pivot) * QTransform().rotate(degrees) * translation(pivot);
}

const PositionPreset *positionsOf(const Archive::ConstObjectPtr &presetObject)
{
    // Null when the object is missing or is no Preset, and also when the preset holds no
    // positions; callers treat these cases alike.
    const auto *preset = presetObject.as<Preset>();
    return preset ? preset->positionPreset.get() : nullptr;
}

// The all-zero placement without a preset or a placement of the group.
GroupPlacement placementOf(const Archive::ConstObjectPtr &presetObject, quint32 groupId)
{
    const PositionPreset *positions = positionsOf(presetObject);
    return positions ? positions->groupPlacement(groupId) : GroupPlacement();
}

bool exactlyZero(const QPointF &p)
{
    // NaN counts as a movement.
    return p.x() == 0 && p.y() == 0;
}

bool movesGroup(const GroupPlacement &before, const GroupPlacement &after)
{
    // Used by onPresetChange() to leave groups alone whose placement changed in neither offset nor
    // rotation.
    return before.offset != after.offset || before.rotation != after.rotation;
}

Archive::ConstObjectPtr groupObject(quint32 groupId)
{
    // An object of another type under this id comes back as an empty pointer, so callers need just
    // one check.
    Archive::ConstObjectPtr group = Archive::getObject(GROUP_ARRAY_ID, groupId);
    return group.as<Group>() ? group : Archive::ConstObjectPtr();
}

} // namespace

CanvasGeometryCache &CanvasGeometryCache::instance()
{
    if (!theCache) {
        theCache = new CanvasGeometryCache;
        // Installing the object behind the GeometryCache interface happens together with its
        // creation, and the destructor undoes both.
        GeometryCache::install(theCache);
    }
    return *theCache;
}

void CanvasGeometryCache::destroyInstance()
{
    // The destructor resets theCache itself. Calling this without an instance does nothing, since
    // deleting null is allowed.
    delete theCache;
}

CanvasGeometryCache::CanvasGeometryCache() = default;

CanvasGeometryCache::~CanvasGeometryCache()
{
    // Only the shared instance uninstalls itself; destroying another cache object leaves the
    // installed one in place.
    if (theCache == this) {
        GeometryCache::install(nullptr);
        theCache = nullptr;
    }
}

bool CanvasGeometryCache::isFixtureSlot(quint32 fixtureId, const char *source) const
{
    // Valid ids run from 0 to FixtureSlots - 1. The source text merely completes the log message,
    // and callers skip the object on false.
    if (fixtureId < FixtureSlots)
        return true;
    logMessage(LogPriorities::Warning, "Canvas geometry: fixture id %u %s is outside the canvas, skipped", fixtureId,
               source);
    return false;
}

bool CanvasGeometryCache::isGroupSlot(quint32 groupId, const char *source) const
{
    if (groupId < GroupSlots)
        return true;
    logMessage(LogPriorities::Warning, "Canvas geometry: group id %u %s is outside the canvas, skipped", groupId,
               source);
    return false;
}

void CanvasGeometryCache::reload()
{
    // The scale has to be known first: the template rectangles and outlines computed below depend
    // on it, and so do the live-control offsets.
    const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    if (canvas)
        setCanvasProperties(canvas->interpolated, canvas->pixelPitch);
    m_currentPreset = Archive::getObject(editPresetRef);
    for (auto it = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); it.next();) {
        if (!it.object().as<Fixture>() || !isFixtureSlot(it.id(), "in the project"))
            continue;
        const auto [entry, added] = m_fixtures.try_emplace(it.id());
        // Entries already present are left as they are, so a full re-read needs clear()
        // beforehand.
        if (!added)
            continue;
        entry->second.fixture = it.object();
        // Reads the template through the fixture stored one line above, so the entry must hold its
        // fixture by now.
        updateTemplateGeometry(entry->second);
        entry->second.dirty = true;
    }
    for (auto it = Archive::ConstArrayIterator::committed(GROUP_ARRAY_ID); it.next();) {
        if (!it.object().as<Group>() || !isGroupSlot(it.id(), "in the project"))
            continue;
        const auto [entry, added] = m_groups.try_emplace(it.id());
        if (added) {
            entry->second.group = it.object();
            // ObjectStale is not set because the group object has just been stored.
            entry->second.flags = PolygonStale | TransformStale;
        }
    }
    const auto profile = Archive::getObject(liveControlProfileRef).as<LiveControlProfile>();
    m_liveControlEnabled = profile && profile->enabled;
    // Must run before the loop below, which walks the index built here.
    rebuildLiveControlIndex();
    // The values already received place their groups now: a desk sending a steady value sends
    // no change.
    const LiveControlTracker &tracker = LiveControlTracker::instance();
    for (const auto &[valueId, target] : m_liveControlByValue) {
        // The group is refreshed only when the value was accepted; a value not yet received leaves
        // the group's offset as it was.
        if (applyLiveControlValue(target.first, target.second, tracker.currentValue(valueId)))
            refreshGroup(target.first);
    }
    m_visiblePath = QPainterPath();
}

void CanvasGeometryCache::clear()
{
    m_currentPreset = Archive::ConstObjectPtr();
    m_liveControlEnabled = false;
    m_liveControlByValue.clear();
    m_liveControlTargets.clear();
    // Stored offsets outlive the index, so they are zeroed separately; otherwise the next project
    // would start with the old displacements.
    m_liveControlOffsets.fill(LiveControlOffset());
    m_fixtures.clear();
    m_groups.clear();
    m_visiblePath = QPainterPath();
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
    // Looking up an id without an entry creates an empty one, which is why the loops over id sets
    // use find() first.
    FixtureEntry &entry = m_fixtures[fixtureId];
    const auto *fixture = entry.fixture.as<Fixture>();
    // An entry without a fixture returns its stored matrices, even when marked dirty.
    if (!entry.dirty || !fixture)
        return withGroup ? entry.sceneTransform : entry.localTransform;
    ++m_recomputed;
    const bool dragged = dragMode == DragFixtures && dragIds.test(fixtureId);
    const bool moveDrag = dragged && !exactlyZero(m_dragOffset);
    const bool rotateDrag = dragged && m_dragRotation != 0;

    // Turns the item about its own origin and then moves it, with half a scale unit added on both
    // axes. At scale 1, an unrotated fixture at (100, 50) has its origin at (100.5, 50.5).
    QTransform local =
        QTransform().rotate(fixture->rotation) * translation(fixture->position + QPointF(m_halfScale, m_halfScale));
    QTransform scene;
    // A group id outside the table places the fixture as ungrouped.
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
            // The pivot is given in scene coordinates, but the local transform lives in group
            // space, so the pivot is taken back through the inverse group transform first.
            const QPointF pivot = groupTransform(group).inverted().map(rotationPivot);
            local = local * rotationAbout(pivot, m_dragRotation);
        }
        scene = local;
        const bool groupDrag = dragMode == DragGroups && dragIds.test(group);
        const LiveControlOffset live = liveControl(group);
        // Preset offset and live offset add up. With an offset of (10, 0) and a live x of 5, a
        // fixture at local (100.5, 50.5) lands at scene (115.5, 50.5) if the group isn't turned,
        // while its local transform stays the same.
        QPointF t = placement.offset + QPointF(live.x, live.y);
        if (moveDrag)
            t += m_dragOffset;
        scene = scene * translation(t);
        const double r = placement.rotation + live.rotation;
        if (r != 0) {
            // The turning point moves by the same t as the fixture. A drag contained in t
            // therefore shifts the result by exactly the drag, whatever the angle.
            scene = scene * rotationAbout(placement.anchorPos + t, r);
            if (moveDrag) {
                // The drag in group space: undone by the group's and the fixture's turns.
                const QPointF d =
                    QTransform().rotate(-fixture->rotation).map(QTransform().rotate(-r).map(m_dragOffset));
                // translate() works in the item's own axes, hence both turns are undone. With r =
                // 90 and an unrotated fixture, a drag of (10, 0) becomes (0, -10) here, and the
                // group's turn makes it (10, 0) again on the canvas.
                local = QTransform(local).translate(d.x(), d.y());
            }
        } else if (moveDrag) {
            local = local * translation(m_dragOffset);
        }
        if (groupDrag) {
            // Both results carry a group drag. groupPolygon() starts from the local transforms and
            // so receives the drag through them.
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
    // The difference of two mapped points drops the translation and leaves the direction of the
    // item's x axis. A turn of 270 degrees gives (0, -1), which reads as -90.
    const QPointF axis = transform.map(QPointF(1, 0)) - transform.map(QPointF(0, 0));
    double degrees = std::atan2(axis.y(), axis.x()) * 57.29577951308232;
    // The two loops bring the angle into the range above -180 up to and including 180, so -180 is
    // returned as 180.
    while (degrees <= -180)
        degrees += 360;
    while (degrees > 180)
        degrees -= 360;
    return degrees;
}

CanvasGeometryCache::GroupEntry &CanvasGeometryCache::groupEntry(quint32 groupId) const
{
    GroupEntry &entry = m_groups[groupId];
    // The group object is fetched again on first use after its members changed, not at the time of
    // the change.
    if (entry.flags & ObjectStale) {
        entry.group = groupObject(groupId);
        entry.flags &= ~ObjectStale;
    }
    return entry;
}

QTransform CanvasGeometryCache::groupTransform(quint32 groupId) const
{
    GroupEntry &entry = groupEntry(groupId);
    if (entry.flags & TransformStale) {
        GroupPlacement placement = placementOf(m_currentPreset, groupId);
        // The drag moves the anchor and not the offset, because the members' local transforms
        // already contain the drag. Adding it to the offset as well would count it twice in
        // groupPolygon().
        if (dragMode == DragGroups && dragIds.test(groupId))
            placement.anchorPos += m_dragOffset;
        const LiveControlOffset live = liveControl(groupId);
        placement.offset += QPointF(live.x, live.y);
        placement.rotation += live.rotation;
        entry.transform = placementTransform(placement);
        entry.flags &= ~TransformStale;
    }
    return entry.transform;
}

const QPolygonF &CanvasGeometryCache::groupPolygon(quint32 groupId) const
{
    GroupEntry &entry = groupEntry(groupId);
    if (entry.flags & PolygonStale) {
        // The members' box is taken in group space and mapped afterwards, so the polygon of a
        // turned group is a turned rectangle and not the larger upright box around it.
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
    // The group's rotation is left out on purpose: it turns about this very point and cannot move
    // it.
    QPointF anchor = placement.anchorPos + placement.offset + QPointF(live.x, live.y);
    if (dragMode == DragGroups && dragIds.test(groupId))
        anchor += m_dragOffset;
    return anchor;
}

QRectF CanvasGeometryCache::fixturesBoundingRect(const Bitvector &fixtureIds, bool withGroup) const
{
    QRectF bounds;
    for (const quint32 id : fixtureIds) {
        const auto entry = m_fixtures.find(id);
        // Ids without an entry are skipped. Uniting with the initial null rectangle simply gives
        // the other one, so the result is null when no id matches.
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
        if (const auto *group = entry->second.group.as<Group>())
            bounds |= fixturesBoundingRect(group->fixtureBitset(), true);
    }
    return bounds;
}

const QPainterPath &CanvasGeometryCache::visibleFixturesPath() const
{
    // An empty path doubles as the stale mark. While no visible fixture contributes an outline,
    // each call rebuilds it and advances the generation.
    if (m_visiblePath.isEmpty())
        rebuildVisibleFixturesPath();
    return m_visiblePath;
}

void CanvasGeometryCache::rebuildVisibleFixturesPath() const
{
    QPainterPath path;
    for (const quint32 id : LayerCache::instance()->visibleFixtures()) {
        const auto entry = m_fixtures.find(id);
        if (entry == m_fixtures.end() || entry->second.kind == RootNodeKind)
            continue;
        path.addPath(fixtureTransform(id, true).map(entry->second.outline));
    }
    // With the default odd-even rule, the area where two fixtures overlap would become a hole in
    // the merged path.
    path.setFillRule(Qt::WindingFill);
    m_visiblePath = path;
    // Counted across every cache of the process, so a number never names two different paths.
    static quint64 geometryPathRebuilds = 0;
    m_visiblePathGeneration = ++geometryPathRebuilds;
}

void CanvasGeometryCache::setDragOffset(const QPointF &offset)
{
    if (offset == m_dragOffset)
        return;
    // The invalidation uses the current dragMode and dragIds, so both must be set before the
    // offset changes. When a drag ends, the offset has to return to zero while dragIds still names
    // the items, or they keep their dragged transforms.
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

void CanvasGeometryCache::onFixtureArrayChange(const Archive::ArrayChange<Fixture> &change)
{
    bool presetRefreshed = false;
    // The edit preset is fetched at most once per signal, and only if a fixture with a group was
    // added or removed or a fixture changed its group.
    const auto refreshPreset = [&] {
        if (!presetRefreshed)
            m_currentPreset = Archive::getObject(editPresetRef);
        presetRefreshed = true;
    };
    const auto store = [](FixtureEntry &entry, const std::shared_ptr<const Fixture> &fixture) {
        entry.fixture = Archive::ConstObjectPtr(std::shared_ptr<const Archive::ObjectBase>(fixture));
    };
    for (const std::shared_ptr<const Fixture> &fixture : change.added) {
        if (!isFixtureSlot(fixture->id(), "added"))
            continue;
        FixtureEntry &entry = m_fixtures[fixture->id()];
        store(entry, fixture);
        updateTemplateGeometry(entry);
        if (fixture->groupId != Archive::INVALID_OBJECT) {
            // AllStale also makes groupEntry() fetch the group object again, since its member list
            // may have changed with the fixture.
            markGroup(fixture->groupId, AllStale);
            refreshPreset();
        }
        entry.dirty = true;
    }
    for (const std::shared_ptr<const Fixture> &fixture : change.removed) {
        m_fixtures.erase(fixture->id());
        if (fixture->groupId != Archive::INVALID_OBJECT) {
            markGroup(fixture->groupId, AllStale);
            refreshPreset();
        }
    }
    for (const auto &modification : change.changed) {
        if (!isFixtureSlot(modification.objectId, "changed"))
            continue;
        const Fixture &before = *modification.oldObject;
        const Fixture &after = *modification.newObject;
        const auto [found, created] = m_fixtures.try_emplace(modification.objectId);
        FixtureEntry &entry = found->second;
        store(entry, modification.newObject);
        // An entry that had to be created has no geometry yet, so it counts as moved whatever the
        // old and new objects say.
        bool moved = created;
        if (created || before.templateId != after.templateId) {
            updateTemplateGeometry(entry);
            moved = true;
        }
        moved = moved || before.position != after.position || before.rotation != after.rotation ||
            before.groupId != after.groupId;
        // The new object is already stored at this point; changes to other properties need no
        // recomputation.
        if (!moved)
            continue;
        if (before.groupId != after.groupId)
            refreshPreset();
        entry.dirty = true;
        // Both groups are marked because a fixture changing groups alters the bounds of the old
        // one too. Ids without an entry are ignored.
        markGroup(before.groupId, AllStale);
        markGroup(after.groupId, AllStale);
    }
    if (!change.added.empty() || !change.removed.empty() || !change.changed.empty())
        m_visiblePath = QPainterPath();
}

void CanvasGeometryCache::onPresetChange(const Archive::ObjectChangeSignal &signal)
{
    m_currentPreset = signal.newObject;
    // Stands in for the placements of a missing preset, so the merge below needs no null cases.
    static const std::map<quint32, GroupPlacement> none;
    const PositionPreset *oldPositions = positionsOf(signal.oldObject);
    const PositionPreset *newPositions = positionsOf(signal.newObject);
    const auto &before = oldPositions ? oldPositions->placements() : none;
    const auto &after = newPositions ? newPositions->placements() : none;
    bool refreshed = false;
    auto old = before.begin();
    auto now = after.begin();
    // Walks two maps sorted by group id in step. With groups 2 and 5 before and 5 and 7 after, 2
    // is dropped, 5 is compared and 7 is newly placed.
    while (old != before.end() || now != after.end()) {
        if (now == after.end() || (old != before.end() && old->first < now->first)) {
            // Placed no more: the members go back to the all-zero placement, so they are
            // recomputed too; the entry is made again on next use.
            refreshGroup(old->first);
            // Erased only after refreshGroup(), which needs the entry's member list to mark the
            // fixtures.
            m_groups.erase(old->first);
            refreshed = true;
            ++old;
        } else if (old == before.end() || now->first < old->first) {
            // Newly placed: a move from the all-zero placement.
            if (movesGroup(GroupPlacement(), now->second)) {
                refreshGroup(now->first, groupObject(now->first));
                refreshed = true;
            }
            ++now;
        } else {
            if (movesGroup(old->second, now->second)) {
                refreshGroup(now->first, groupObject(now->first));
                refreshed = true;
            }
            ++old;
            ++now;
        }
    }
    if (refreshed)
        m_visiblePath = QPainterPath();
}

void CanvasGeometryCache::onCanvasPropertiesChange(const Archive::ObjectChangeSignal &signal)
{
    if (const auto *canvas = signal.newObject.as<CanvasProperties>())
        setCanvasProperties(canvas->interpolated, canvas->pixelPitch);
}

void CanvasGeometryCache::onLiveControlValueArrayChange(const Archive::ArrayChangeSignal &signal)
{
    if (!signal.changes)
        return;
    Bitvector affected(GroupSlots);
    for (const Archive::ArrayObjectChange &change : *signal.changes) {
        quint32 group = 0;
        if (const auto *value = change.newObject.as<LiveControlValue>()) {
            // Values outside the index are ignored, and so are infinite and NaN readings, which
            // would otherwise spoil the offset.
            if (!m_liveControlByValue.count(change.objectId) || !std::isfinite(value->value))
                continue;
            group = value->group;
            if (!isGroupSlot(group, "of a live-control value") ||
                !applyLiveControlValue(group, value->code, value->value))
                continue;
        } else if (const auto *removed = change.oldObject.as<LiveControlValue>()) {
            group = removed->group;
            if (group == Archive::INVALID_OBJECT || !isGroupSlot(group, "of a removed live-control value"))
                continue;
            // A removed value resets just the part it drove; the other two keep their last
            // readings.
            LiveControlOffset &offset = m_liveControlOffsets[group];
            if (removed->code == XOffsetCode)
                offset.x = 0;
            else if (removed->code == YOffsetCode)
                offset.y = 0;
            else if (removed->code == RotationOffsetCode)
                offset.rotation = 0;
            else
                continue;
        } else {
            continue;
        }
        // Several parts of one group may change in a single signal. One refresh is enough, because
        // it only marks entries and the transforms are computed later from the final offsets.
        if (!affected.test(group)) {
            refreshGroup(group);
            affected.set(group);
        }
    }
    if (affected.any()) {
        // The path is dropped before the signal goes out, since a connected slot may read the
        // geometry at once.
        m_visiblePath = QPainterPath();
        emit groupGeometryChanged(affected);
    }
}

void CanvasGeometryCache::onLiveControlProfileChange(const Archive::ObjectChangeSignal &signal)
{
    const auto *profile = signal.newObject.as<LiveControlProfile>();
    const bool enabled = profile && profile->enabled;
    // Without a switch of the enabled flag the offsets in use stay the same, so no group is
    // refreshed or announced.
    if (enabled == m_liveControlEnabled) {
        rebuildLiveControlIndex();
        return;
    }
    m_liveControlEnabled = enabled;
    rebuildLiveControlIndex();
    const LiveControlTracker &tracker = LiveControlTracker::instance();
    Bitvector affected(GroupSlots);
    for (auto it = Archive::ConstArrayIterator::committed(GROUP_ARRAY_ID); it.next();) {
        // Switching on or off makes liveControl() jump between the stored offsets and zero, which
        // can displace just the groups with position control.
        if (!it.object().as<Group>() || it.id() >= GroupSlots || !tracker.isGroupPositionControlled(it.id()))
            continue;
        refreshGroup(it.id());
        affected.set(it.id());
    }
    if (affected.any()) {
        m_visiblePath = QPainterPath();
        emit groupGeometryChanged(affected);
    }
}

void CanvasGeometryCache::onLayerArrayChange(const Archive::ArrayChangeSignal &)
{
    // Layers decide which fixtures are visible, not where they lie, so transforms and polygons
    // stay valid.
    m_visiblePath = QPainterPath();
}

void CanvasGeometryCache::updateTemplateGeometry(FixtureEntry &entry) const
{
    const auto *fixture = entry.fixture.as<Fixture>();
    if (!fixture)
        return;
    const auto *fixtureTemplate =
        Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).as<FixtureTemplate>();
    // A template that isn't found leaves the entry's previous class, rectangle and outline in
    // place.
    if (!fixtureTemplate)
        return;
    entry.kind = qint32(fixtureTemplate->fixtureClass);
    entry.rect = templateRect(*fixtureTemplate, false);
    entry.outline = templateOutline(*fixtureTemplate, false);
}

void CanvasGeometryCache::setCanvasProperties(bool interpolated, double pitch)
{
    // The pitch counts only in interpolated mode. A pitch of 2.5 gives scale 2.5 and half scale
    // 1.25; otherwise these are 1 and 0.5.
    const double scale = interpolated ? pitch : 1.0;
    if (scale == m_scale && interpolated == m_interpolated)
        return;
    m_scale = scale;
    m_interpolated = interpolated;
    m_halfScale = scale * 0.5;
    invalidateAll();
    // Runs after the members above are set, because templateRect() reads the scale and mode from
    // them.
    for (auto &[id, entry] : m_fixtures)
        updateTemplateGeometry(entry);
}

void CanvasGeometryCache::invalidateAll()
{
    for (auto &[id, entry] : m_fixtures)
        entry.dirty = true;
    for (auto &[id, entry] : m_groups)
        entry.flags = PolygonStale | TransformStale;
    m_visiblePath = QPainterPath();
}

void CanvasGeometryCache::markGroup(quint32 groupId, quint32 flags)
{
    const auto entry = m_groups.find(groupId);
    if (entry != m_groups.end())
        entry->second.flags = flags;
}

void CanvasGeometryCache::refreshGroup(quint32 groupId, const Archive::ConstObjectPtr &group)
{
    const auto entry = m_groups.find(groupId);
    if (entry == m_groups.end())
        return;
    entry->second.flags = PolygonStale | TransformStale;
    // Without a usable object in the argument, the group already cached supplies the members.
    if (group.as<Group>())
        entry->second.group = group;
    if (const auto *members = entry->second.group.as<Group>()) {
        for (const quint32 member : members->fixtures) {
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
            // The group's polygon encloses the dragged fixture, so it becomes stale along with it.
            if (const auto *fixture = entry->second.fixture.as<Fixture>())
                markGroup(fixture->groupId, PolygonStale | TransformStale);
        }
    } else if (dragMode == DragGroups) {
        for (const quint32 id : dragIds)
            refreshGroup(id);
    } else {
        return;
    }
    // Without dragged items nothing was marked, so the merged path can stay.
    if (dragIds.size() != 0)
        m_visiblePath = QPainterPath();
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
        if (!isGroupSlot(value->group, "of a live-control value"))
            continue;
        const std::pair<quint32, quint8> target(value->group, value->code);
        // The first value found for a group and code wins. If two values drive the x offset of
        // group 3, the second never enters the index and its changes are ignored.
        if (m_liveControlTargets.count(target) || m_liveControlByValue.count(it.id()))
            continue;
        m_liveControlTargets.insert(target);
        m_liveControlByValue.emplace(it.id(), target);
    }
}

bool CanvasGeometryCache::applyLiveControlValue(quint32 groupId, quint8 code, double value)
{
    // +infinity is a value not received yet; a NaN would spread into every transform.
    if (groupId >= GroupSlots || !std::isfinite(value))
        return false;
    LiveControlOffset &offset = m_liveControlOffsets[groupId];
    switch (code) {
    case XOffsetCode:
        // Offsets are scaled to canvas units while rotation stays in degrees: at scale 2.5, a
        // value of 4 moves the group by 10.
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
    // Readings are still stored while live control is off, so switching it on applies the latest
    // ones without waiting for a change.
    if (!m_liveControlEnabled || groupId >= GroupSlots)
        return LiveControlOffset();
    return m_liveControlOffsets[groupId];
}
