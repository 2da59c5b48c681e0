#pragma once
// Where every fixture and group lies on the canvas, computed once per project and kept per
// fixture id (0 to 2199) and group id (0 to 199): the template rectangle and outline of each
// fixture, its transform into its group's space and into the scene, each group's transform and
// outline polygon, and the union outline of the visible fixtures. An entry is recomputed only when
// something feeding it changed. Over the committed placements it lays the preview of a drag or
// rotation still in progress (written by the canvas scene) and the group offsets that live control
// applies.
//
// Transforms compose in Qt order (A * B applies A first). A fixture turns about the centre of its
// first pixel: local = R(rotation) * T(position + half a pitch). A grouped fixture then turns with
// its group about the anchor and moves by the offset: p -> R(r)(local(p) - anchor) + anchor + t.
//
// One process-wide object (instance), installed as GeometryCache::instance() while it lives. The
// application object drives reload and clear and hands it the project's changes; the canvas scene
// listens to groupGeometryChanged. Ids outside the tables (from a crafted project or a remote
// value) are skipped with a log line. GUI thread only; the signal is emitted synchronously.

#include "command_helpers/GeometryCache.h"

#include "archive/ArrayChange.h"
#include "archive/ArrayChangeSignal.h"
#include "archive/ObjectChangeSignal.h"
#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"

#include <QObject>
#include <QPointF>
#include <QPolygonF>

#include <array>
#include <map>
#include <set>
#include <utility>

class Fixture;
class Group;

class CanvasGeometryCache : public QObject, public GeometryCache
{
    Q_OBJECT

public:
    static constexpr quint32 FixtureSlots = 2200;
    static constexpr quint32 GroupSlots = 200;
    // What a gesture in progress moves.
    static constexpr qint32 DragNothing = -1;
    static constexpr qint32 DragFixtures = 2;
    static constexpr qint32 DragGroups = 3;

    // Created and installed on first use.
    static CanvasGeometryCache &instance();
    // Uninstalls and deletes it (application teardown).
    static void destroyInstance();

    CanvasGeometryCache();
    ~CanvasGeometryCache() override;
    CanvasGeometryCache(const CanvasGeometryCache &) = delete;
    CanvasGeometryCache &operator=(const CanvasGeometryCache &) = delete;

    // Everything from the open project, including the live-control values received so far.
    void reload() override;
    // Forgets the project; the scale and the drag state stay.
    void clear() override;

    QRectF templateRect(const FixtureTemplate &fixtureTemplate, bool unscaled) const override;
    // The entry's template rectangle (an empty entry is made for an unknown id).
    QRectF fixtureRect(quint32 fixtureId) const override;
    using GeometryCache::fixtureRect;
    // Into the scene with the group, else into the group's space; both with the drag preview.
    QTransform fixtureTransform(quint32 fixtureId, bool withGroup) const override;
    using GeometryCache::fixtureTransform;
    // Direction of the mapped x axis in degrees, in (-180, 180].
    double fixtureRotation(quint32 fixtureId, bool withGroup) const;
    // Group space to scene: T(-a) * R(r) * T(a + o), with live control and a group drag.
    QTransform groupTransform(quint32 groupId) const override;
    // The members' bounds in group space, mapped into the scene.
    const QPolygonF &groupPolygon(quint32 groupId) const;
    // Anchor plus offset, with live control and a group drag.
    QPointF groupAnchorPosition(quint32 groupId) const;
    QRectF fixturesBoundingRect(const Bitvector &fixtureIds, bool withGroup) const override;
    QRectF groupsBoundingRect(const Bitvector &groupIds) const;
    // The scene outlines of the visible fixtures (root nodes left out), winding fill; rebuilt when
    // something emptied it.
    const QPainterPath &visibleFixturesPath() const;
    // A number that changes with every rebuild of that path (unique in the process), so a holder of
    // shapes made from it knows when to remake them.
    quint64 visiblePathGeneration() const { return m_visiblePathGeneration; }

    // The gesture's offset and rotation; a change re-dirties only the dragged entries.
    void setDragOffset(const QPointF &offset);
    void setDragRotation(double degrees);

    // The project's changes, in the order the application object hands them on.
    void onFixtureArrayChange(const Archive::ArrayChange<Fixture> &change);
    void onPresetChange(const Archive::ObjectChangeSignal &signal);
    void onCanvasPropertiesChange(const Archive::ObjectChangeSignal &signal);
    void onLiveControlValueArrayChange(const Archive::ArrayChangeSignal &signal);
    // Reads the tracker's group assignments: rebuild the tracker from the profile first.
    void onLiveControlProfileChange(const Archive::ObjectChangeSignal &signal);
    void onLayerArrayChange(const Archive::ArrayChangeSignal &signal);

    // How many fixture transforms have been recomputed since construction.
    quint64 recomputeCount() const { return m_recomputed; }

    // Written by the canvas scene to start and end a gesture.
    qint32 dragMode = DragNothing;
    Bitvector dragIds;
    QPointF rotationPivot;

signals:
    // The groups (GroupSlots bits) whose live-control movement changed; the caches are up to date.
    void groupGeometryChanged(const Bitvector &groupIds);

private:
    struct FixtureEntry
    {
        Archive::ConstObjectPtr fixture;
        qint32 kind = 4;
        QRectF rect = QRectF(0, 0, 0, 0);
        QPainterPath outline;
        QTransform localTransform;
        QTransform sceneTransform;
        bool dirty = false;
    };
    enum GroupFlag : quint32 { PolygonStale = 1, TransformStale = 2, ObjectStale = 4 };
    static constexpr quint32 AllStale = PolygonStale | TransformStale | ObjectStale;
    struct GroupEntry
    {
        Archive::ConstObjectPtr group;
        QPolygonF polygon;
        QTransform transform;
        quint32 flags = AllStale;
    };
    struct LiveControlOffset
    {
        double x = 0;
        double y = 0;
        double rotation = 0;
    };

    void updateTemplateGeometry(FixtureEntry &entry) const;
    void setCanvasProperties(bool interpolated, double pitch);
    void invalidateAll();
    // Group and members stale; a live group object given replaces the entry's.
    void refreshGroup(quint32 groupId, const Archive::ConstObjectPtr &group = Archive::ConstObjectPtr());
    void invalidateDragPreview();
    void rebuildLiveControlIndex();
    void rebuildVisibleFixturesPath() const;
    // Applies a value to the group's offsets; false when the code moves nothing or the value is
    // unset.
    bool applyLiveControlValue(quint32 groupId, quint8 code, double value);
    // The group entry's flags when it exists.
    void markGroup(quint32 groupId, quint32 flags);
    GroupEntry &groupEntry(quint32 groupId) const;
    LiveControlOffset liveControl(quint32 groupId) const;
    bool isFixtureSlot(quint32 fixtureId, const char *source) const;
    bool isGroupSlot(quint32 groupId, const char *source) const;

    mutable std::map<quint32, FixtureEntry> m_fixtures;
    mutable std::map<quint32, GroupEntry> m_groups;
    mutable QPainterPath m_visiblePath;
    mutable quint64 m_visiblePathGeneration = 0;
    bool m_interpolated = false;
    double m_scale = 1.0;
    double m_halfScale = 0.5;
    QPointF m_dragOffset;
    double m_dragRotation = 0;
    Archive::ConstObjectPtr m_currentPreset;
    bool m_liveControlEnabled = false;
    // Value object id -> (group id, code), at most one value object per (group id, code).
    std::map<quint32, std::pair<quint32, quint8>> m_liveControlByValue;
    std::set<std::pair<quint32, quint8>> m_liveControlTargets;
    std::array<LiveControlOffset, GroupSlots> m_liveControlOffsets{};
    mutable quint64 m_recomputed = 0;
};
