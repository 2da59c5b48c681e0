/*
 * Creates single fixtures and whole arrays together with what refers to them: items, layer
 * membership, usage counts, wires, groups and templates. The first redo builds the objects, undo
 * moves them into a CreatedFixturesRecord, and later redos restore them from there under the same
 * ids. For arrays the base command runs the checks and the creation loop, while the grid, circle
 * and radial commands supply the number of cells, their order and the place of each cell. The
 * pitch change is applied at the end of redo and undo alike.
 */
#include "commands/FixtureCreationCommands.h"

#include "command_helpers/CapacityChecks.h"
#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/GeometryCache.h"
#include "command_helpers/StackingOrder.h"
#include "commands/FixtureObjectEvents.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr size_t FixtureIdBits = 2200;
constexpr size_t GroupIdBits = 200;
constexpr size_t TemplateIdBits = 128;

const char CreateFixtureText[] = QT_TRANSLATE_NOOP("QObject", "Create Fixture");
const char CreateFixturesText[] = QT_TRANSLATE_NOOP("QObject", "Create Fixtures");

// One flag for all array commands, set before a redo and cleared by afterApply(), so other code
// can ask whether an array is being created.
bool arrayInProgress = false;

// The vector turned by the angle in the canvas's y-down coordinates.
QPointF turned(const QPointF &vector, double degrees)
{
    // With y pointing down, a positive angle turns clockwise on screen: (10, 0) turned by 90
    // degrees becomes (0, 10), which lies below.
    const double c = std::cos(degrees * RadiansPerDegree);
    const double s = std::sin(degrees * RadiansPerDegree);
    return QPointF(vector.x() * c - vector.y() * s, vector.x() * s + vector.y() * c);
}

void editLayer(quint32 layerId, const std::function<void(Layer &)> &edit)
{
    // INVALID_OBJECT stands for a fixture on no layer, so there is nothing to edit.
    if (layerId == Archive::INVALID_OBJECT)
        return;
    const Archive::ObjectPtr object = Archive::editObject(LAYER_ARRAY_ID, layerId);
    if (auto *layer = object.as<Layer>())
        edit(*layer);
}

std::shared_ptr<const FixtureTemplate> projectTemplate(int templateId)
{
    if (templateId < 0)
        return nullptr;
    // Reads the pending state, because the template may have been added in the transaction that is
    // still open.
    return Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, quint32(templateId)).shareAs<FixtureTemplate>();
}

} // namespace

bool arrayCreationInProgress()
{
    return arrayInProgress;
}

// The fixture is filled in completely before it is added, so the tracker and the layer see its
// final template, address and id. addObject() delivers the new id through its reference argument.
quint32 addNewFixture(quint32 templateId, const QPointF &position, double rotation, quint32 layerId, qint32 order,
                      bool withItems, quint64 nodeAddress)
{
    auto fixture = std::make_shared<Fixture>(templateId);
    fixture->position = position;
    fixture->rotation = rotation;
    fixture->layerId = layerId;
    fixture->zOrder = order;
    fixture->nodeAddress = nodeAddress;
    applyTemplateParameterDefaults(*fixture);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(fixture));
    if (withItems) {
        // Starts from the fixture's id so that both objects share one id.
        // CreatedFixturesRecord::remove() relies on this when it looks the items up by fixture id.
        Archive::ObjectId itemsId = id;
        Archive::addObject(MIREL_ITEMS_ARRAY_ID, itemsId,
                           Archive::ObjectPtr(std::make_shared<MirelItems>(id, templateId)));
    }
    if (auto *tracker = Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>())
        tracker->addFixture(*fixture);
    editLayer(layerId, [&](Layer &layer) { layer.addFixture(id); });
    return id;
}

// Takes fixtures out of the project and keeps what restore() needs. Wires from outside are cut
// first, then the fixtures go, and last the templates that nothing uses any more.
void CreatedFixturesRecord::remove(const Bitvector &fixtureIds)
{
    // Wires into the removed fixtures from fixtures that stay; wires among them stay in the objects.
    const size_t firstNewWire = m_wires.size();
    // Wires are only collected here and cut after the loop, so the fixtures are not edited while
    // the array is being walked.
    for (auto fixtures = Archive::ConstArrayIterator::pending(FIXTURE_ARRAY_ID); fixtures.next();) {
        const auto *fixture = fixtures.object().as<Fixture>();
        if (!fixture || fixtureIds.test(fixtures.id()))
            continue;
        for (const auto &[linkPoint, target] : fixture->links) {
            if (fixtureIds.test(target))
                m_wires.push_back({fixtures.id(), linkPoint, target});
        }
    }
    // Starts at the first wire of this call; wires recorded by an earlier call have been cut
    // already.
    for (size_t n = firstNewWire; n < m_wires.size(); ++n)
        setFixtureLink(m_wires[n].source, m_wires[n].linkPoint, Archive::INVALID_OBJECT);

    Bitvector templateIds(TemplateIdBits);
    {
        // The block ends the life of this edit handle before removeFixtureTemplates() runs.
        const Archive::ObjectPtr trackerObject = Archive::editObject(fixtureUsageTrackerRef);
        auto *tracker = trackerObject.as<FixtureUsageTracker>();
        for (const quint32 id : fixtureIds) {
            Kept kept{Archive::getPendingObject(FIXTURE_ARRAY_ID, id),
                      Archive::getPendingObject(MIREL_ITEMS_ARRAY_ID, id)};
            const auto *fixture = kept.fixture.as<Fixture>();
            if (!fixture)
                continue;
            // An empty pointer records that the fixture had no items, and restore() then skips
            // them.
            if (!kept.items.as<MirelItems>())
                kept.items = Archive::ConstObjectPtr();
            else
                Archive::removeObject(MIREL_ITEMS_ARRAY_ID, kept.items);
            Archive::removeObject(FIXTURE_ARRAY_ID, kept.fixture);
            // The tracker must forget the fixture before isTemplateInUse() is asked below, or the
            // fixture would still count as a user of its own template.
            if (tracker)
                tracker->removeFixture(*fixture);
            editLayer(fixture->layerId, [&](Layer &layer) { layer.removeFixture(id); });
            clearFixtureErrors(id);
            templateIds.set(fixture->templateId);
            m_fixtures.push_back(std::move(kept));
        }
        // Loops over a copy, because the body clears bits in the original.
        for (const quint32 templateId : Bitvector(templateIds)) {
            if (tracker && tracker->isTemplateInUse(templateId))
                templateIds.reset(templateId);
        }
    }
    if (templateIds.any()) {
        RemovedTemplates removed = removeFixtureTemplates(templateIds);
        m_templates.insert(m_templates.end(), removed.begin(), removed.end());
    }
}

// Undoes remove() in the opposite order: templates before the fixtures that use them, and wires
// last, when both of their ends exist again.
void CreatedFixturesRecord::restore()
{
    restoreFixtureTemplates(m_templates);
    {
        const Archive::ObjectPtr trackerObject = Archive::editObject(fixtureUsageTrackerRef);
        auto *tracker = trackerObject.as<FixtureUsageTracker>();
        for (const Kept &kept : m_fixtures) {
            // Needs no null test, since remove() keeps nothing that is not a fixture.
            const auto *fixture = kept.fixture.as<Fixture>();
            const quint32 id = fixture->id();
            Archive::restoreObject(FIXTURE_ARRAY_ID, kept.fixture);
            if (kept.items)
                Archive::restoreObject(MIREL_ITEMS_ARRAY_ID, kept.items);
            if (tracker)
                tracker->addFixture(*fixture);
            editLayer(fixture->layerId, [&](Layer &layer) { layer.addFixture(id); });
        }
    }
    for (const Wire &wire : m_wires)
        setFixtureLink(wire.source, wire.linkPoint, wire.target);
    // Emptied so that the next undo records afresh; old entries would otherwise be restored a
    // second time.
    m_fixtures.clear();
    m_wires.clear();
    m_templates.clear();
}

CreateFixtureCommand::CreateFixtureCommand(const FixTemplateKey &templateKey, const QPointF &position, double rotation,
                                           quint32 layerId, quint32 upstreamId, quint8 upstreamLinkPoint,
                                           QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<CreateFixtureText>, parent),
      m_templateKey(templateKey),
      m_position(position),
      m_rotation(rotation),
      m_layerId(layerId),
      m_upstreamId(upstreamId),
      m_upstreamLinkPoint(upstreamLinkPoint)
{ }

// Checks the request and the room for it, and prepares the pitch change. It must run once per
// command, since a second run would scale the position again.
bool CreateFixtureCommand::prepare()
{
    if (!isFinitePoint(m_position) || !std::isfinite(m_rotation))
        return false;
    int projectId = -1;
    const auto fixtureTemplate = findFixtureTemplate(m_templateKey, &projectId);
    if (!fixtureTemplate)
        return false;
    // A negative project id means that the template would be new to the project and needs room
    // among the fixture types.
    if (projectId < 0) {
        if (const CheckResult room = checkFixtureTypeCapacity(1); !room) {
            setError(room.error());
            return false;
        }
    }
    const bool rootNode = fixtureTemplate->fixtureClass == FixtureClass::RootNode;
    if (const CheckResult room = checkFixtureCapacity(rootNode ? 0 : 1, rootNode ? 1 : 0); !room) {
        setError(room.error());
        return false;
    }
    // A template already in the project brings no new pitch, so the position needs no scaling.
    if (projectId >= 0)
        return true;
    m_pitchChange.offerTemplatePitch(*fixtureTemplate);
    const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    // The position is converted to the pitch the canvas will have afterwards. With an effective
    // pitch of 4 now and 2 offered, (100, 60) becomes (50, 30).
    if (canvas && m_pitchChange.pixelPitch && m_pitchChange.interpolatedAfter(*canvas))
        m_position *= *m_pitchChange.pixelPitch / CanvasPitchChange::effectivePitch(*canvas);
    return true;
}

void CreateFixtureCommand::redoApply()
{
    if (lastAction() == NoActionYet) {
        const int templateId = ensureProjectTemplate(m_templateKey);
        const auto fixtureTemplate = projectTemplate(templateId);
        if (!fixtureTemplate)
            return;
        const int kind = int(fixtureTemplate->fixtureClass);
        // Classes 1 and 2 are created without items. The id is kept for the link below and for
        // later undos.
        m_createdId = addNewFixture(quint32(templateId), m_position, wrapRotation(m_rotation), m_layerId,
                                    nextStackingOrder(), kind != 1 && kind != 2);
        advanceStackingOrder();
        setFixtureLink(m_upstreamId, m_upstreamLinkPoint, m_createdId);
    } else {
        // This also puts the upstream wire back: remove() recorded it as a wire from a fixture
        // that stays.
        m_removed.restore();
    }
    m_pitchChange.apply();
}

void CreateFixtureCommand::undoApply()
{
    if (m_createdId != Archive::INVALID_OBJECT)
        m_removed.remove(makeBitvector(FixtureIdBits, m_createdId));
    m_pitchChange.apply();
}

void CreateFixtureCommand::beforeApply()
{
    // After a redo the next action is an undo, so the removal is announced while the fixture still
    // exists.
    if (lastAction() == LastActionRedo && m_createdId != Archive::INVALID_OBJECT)
        sendFixturesRemoved(makeBitvector(FixtureIdBits, m_createdId));
}

CreateFixturesCommand::CreateFixturesCommand(const FixTemplateKey &templateKey, quint32 layerId, ArrayTopology topology,
                                             const FixtureArrayProperties &properties, quint32 upstreamId,
                                             quint8 upstreamLinkPoint, quint32 maximumCount)
    : ArchiveCommand(translatedUndoText<CreateFixturesText>),
      m_templateKey(templateKey),
      m_layerId(layerId),
      m_topology(topology),
      m_upstreamId(upstreamId),
      m_upstreamLinkPoint(upstreamLinkPoint),
      m_maximumCount(maximumCount),
      m_properties(properties),
      m_created(FixtureIdBits)
{ }

// The caller's maximum cuts the shape short: a grid of 10 by 20 with a maximum of 150 makes 150
// fixtures.
quint64 CreateFixturesCommand::fixtureCount() const
{
    return std::min<quint64>(m_maximumCount, shapeCellCount());
}

bool CreateFixturesCommand::hasAdjustmentItems(int fixtureClass) const
{
    return fixtureClass != int(FixtureClass::RootNode) && fixtureClass != int(FixtureClass::Subdevice);
}

bool CreateFixturesCommand::prepare()
{
    // Angles that are not finite would never wrap, sizes that are not finite place nothing.
    const FixtureArrayProperties &p = m_properties;
    for (const double value : {p.horizontalSpacing, p.verticalSpacing, p.fixtureRotation, p.arrayRotation, p.radius})
        if (!std::isfinite(value))
            return false;
    // Zero cells or a maximum of zero is refused. This also keeps placeCell() from dividing by a
    // firstCount of 0.
    if (!isFinitePoint(p.position) || fixtureCount() == 0)
        return false;
    int projectId = -1;
    const auto fixtureTemplate = findFixtureTemplate(m_templateKey, &projectId);
    // Root nodes cannot be created as an array.
    if (!fixtureTemplate || fixtureTemplate->fixtureClass == FixtureClass::RootNode)
        return false;
    if (projectId < 0) {
        if (const CheckResult room = checkFixtureTypeCapacity(1); !room) {
            setError(room.error());
            return false;
        }
    }
    if (!checkArrayCapacity())
        return false;
    // Offered after the checks have passed, and only for a template that is new to the project.
    if (projectId < 0)
        m_pitchChange.offerTemplatePitch(*fixtureTemplate);
    return true;
}

bool CreateFixturesCommand::checkArrayCapacity()
{
    // Asks for the capped count, so a large shape with a small maximum is not refused for cells it
    // would not fill.
    if (const CheckResult room = checkFixtureCapacity(fixtureCount(), 0); !room) {
        setError(room.error());
        return false;
    }
    if (m_properties.createGroup) {
        if (const CheckResult room = checkGroupCapacity(1); !room) {
            setError(room.error());
            return false;
        }
    }
    return true;
}

void CreateFixturesCommand::createArrayFixtures()
{
    const int templateId = ensureProjectTemplate(m_templateKey);
    const auto fixtureTemplate = projectTemplate(templateId);
    if (!fixtureTemplate)
        return;
    const QSizeF size = GeometryCache::instance().templateRect(*fixtureTemplate, false).size();
    const bool withItems = hasAdjustmentItems(int(fixtureTemplate->fixtureClass));
    // The fixtures of the array share one stacking order, which is advanced once after the loop.
    const qint32 order = nextStackingOrder();
    const quint64 count = fixtureCount();
    m_bounds = QRectF();
    quint64 made = 0;
    quint32 previous = Archive::INVALID_OBJECT;
    // The count is tested before next(), so the iterator does not step to a cell that would not be
    // filled.
    for (ArrayTopologyIterator cell = cells(); made < count && cell.next(); ++made) {
        QPointF position;
        double rotation = 0.0;
        placeCell(cell, size, position, rotation);
        rotation = wrapRotation(rotation);
        const quint32 id = addNewFixture(quint32(templateId), position, rotation, m_layerId, order, withItems);
        // The first fixture hangs on the upstream one. A later one is wired to its predecessor
        // only where the iterator says the two are joined; otherwise it starts without an incoming
        // wire.
        if (made == 0)
            setFixtureLink(m_upstreamId, m_upstreamLinkPoint, id);
        else if (cell.isJoinedToPrevious())
            setFixtureLink(previous, BaseFixture::LegacyLinkIndex, id);
        previous = id;
        m_created.set(id);
        // Grows to enclose the rotated outlines of the fixtures; the group is created from it.
        m_bounds |= rotatedBounds(position, *fixtureTemplate, rotation);
    }
    advanceStackingOrder();
}

void CreateFixturesCommand::redoApply()
{
    QPointF offset;
    if (lastAction() == NoActionYet) {
        createArrayFixtures();
        // No group is made when no fixture was created, so an empty group cannot arise.
        if (m_properties.createGroup && m_created.any())
            offset = createGroupObject(m_created, m_groupId, m_bounds);
    } else {
        m_removed.restore();
        if (m_groupId != Archive::INVALID_OBJECT)
            offset = restoreGroupObject(m_groupId, m_removedGroup, m_removedPlacement);
    }
    // Serves a group just created and one just restored. The fixtures must exist by now, and they
    // are moved by the negated offset that came with the group.
    if (m_groupId != Archive::INVALID_OBJECT) {
        setFixturesGroup(m_created, m_groupId);
        offsetFixtures(m_created, -offset);
    }
    m_pitchChange.apply();
}

void CreateFixturesCommand::undoApply()
{
    // The group goes while its members still exist, and leaves its object and placement for the
    // next redo. m_created is not cleared, because a redo brings the same ids back.
    if (m_groupId != Archive::INVALID_OBJECT)
        removeGroupObject(m_created, m_groupId, m_removedGroup, m_removedPlacement);
    m_removed.remove(m_created);
    m_pitchChange.apply();
}

void CreateFixturesCommand::beforeApply()
{
    // Before an undo the removal is announced while the objects still exist; before a redo the
    // flag is raised instead.
    if (lastAction() == LastActionRedo) {
        Bitvector groups(GroupIdBits);
        if (m_groupId != Archive::INVALID_OBJECT)
            groups.set(m_groupId);
        sendFixturesRemoved(m_created, groups);
    } else {
        arrayInProgress = true;
    }
}

void CreateFixturesCommand::afterApply()
{
    // Runs after an undo too, where the flag was not raised and clearing it changes nothing.
    arrayInProgress = false;
}

quint64 CreateGridFixturesCommand::shapeCellCount() const
{
    // Widened before the multiplication: 65536 by 65536 is 4294967296, which 32 bits would store
    // as 0.
    return quint64(properties().firstCount) * properties().secondCount;
}

ArrayTopologyIterator CreateGridFixturesCommand::cells() const
{
    return ArrayTopologyIterator(properties().firstCount, properties().secondCount, topology());
}

void CreateGridFixturesCommand::placeCell(const ArrayTopologyIterator &cell, const QSizeF &size, QPointF &position,
                                          double &rotation) const
{
    const FixtureArrayProperties &p = properties();
    // The step is the fixture's size plus the gap: column 2 with a width of 50 and a spacing of 10
    // lies at 120. The offset is turned around the array's position, so an array rotation of 90
    // degrees puts that cell 120 below it.
    const QPointF offset(cell.column() * (size.width() + p.horizontalSpacing),
                         cell.row() * (size.height() + p.verticalSpacing));
    position = p.position + turned(offset, p.arrayRotation);
    // The sum may leave the normal range of angles; createArrayFixtures() wraps it.
    rotation = p.fixtureRotation + p.arrayRotation;
}

quint64 CreateCircleFixturesCommand::shapeCellCount() const
{
    return properties().firstCount;
}

ArrayTopologyIterator CreateCircleFixturesCommand::cells() const
{
    return ArrayTopologyIterator(properties().firstCount, topology());
}

namespace {

// The fixture whose centre lies at the distance from the centre in the direction theta (0
// straight above, clockwise on screen).
void placeOnRay(const FixtureArrayProperties &p, double theta, double distance, const QSizeF &size, QPointF &position,
                double &rotation)
{
    const QPointF point(p.position.x() + distance * std::sin(theta * RadiansPerDegree),
                        p.position.y() - distance * std::cos(theta * RadiansPerDegree));
    // Set before the position, which depends on it.
    rotation = theta + p.fixtureRotation;
    // Goes from the centre back to the corner that a fixture's position means. For a size of 40 by
    // 20 and a rotation of 90 degrees, (-20, -10) turns into (10, -20).
    position = point + turned(QPointF(-0.5 * size.width(), -0.5 * size.height()), rotation);
}

} // namespace

void CreateCircleFixturesCommand::placeCell(const ArrayTopologyIterator &cell, const QSizeF &size, QPointF &position,
                                            double &rotation) const
{
    const FixtureArrayProperties &p = properties();
    // 360.0 keeps the division in floating point. With 8 fixtures, index 3 stands at 135 degrees
    // plus the array rotation.
    const double theta = cell.circleIndex() * 360.0 / p.firstCount + p.arrayRotation;
    placeOnRay(p, theta, p.radius, size, position, rotation);
}

quint64 CreateRadialFixturesCommand::shapeCellCount() const
{
    return quint64(properties().firstCount) * properties().secondCount;
}

ArrayTopologyIterator CreateRadialFixturesCommand::cells() const
{
    return ArrayTopologyIterator(properties().firstCount, properties().secondCount, topology());
}

// Columns are the rays around the centre, and rows are the places along a ray.
void CreateRadialFixturesCommand::placeCell(const ArrayTopologyIterator &cell, const QSizeF &size, QPointF &position,
                                            double &rotation) const
{
    const FixtureArrayProperties &p = properties();
    const double theta = cell.column() * 360.0 / p.firstCount + p.arrayRotation;
    // Row 0 is the outermost and the last row lies at the radius. With 3 rows, a height of 20, a
    // spacing of 5 and a radius of 100, the distances are 150, 125 and 100.
    const double distance = (double(p.secondCount) - 1 - cell.row()) * (size.height() + p.verticalSpacing) + p.radius;
    placeOnRay(p, theta, distance, size, position, rotation);
}

// Unlike the other shapes, a radial array also gives items to sub-devices.
bool CreateRadialFixturesCommand::hasAdjustmentItems(int fixtureClass) const
{
    return fixtureClass != int(FixtureClass::RootNode);
}
