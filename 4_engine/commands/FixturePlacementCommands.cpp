/*
 * Computes the new value of each affected fixture when a command is constructed, and later
 * exchanges those values with the fixtures' fields. Constructors given ids look the fixtures up
 * through placedFixture and fill m_values; swapAll then serves redo and undo alike, using the swap
 * routine handed to the base class. Because one exchange turns the held new values into the old
 * ones, there is no separate undo data, and merging copies nothing.
 */
#include "commands/FixturePlacementCommands.h"

#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/GeometryCache.h"
#include "command_helpers/GroupFrame.h"
#include "command_helpers/StackingOrder.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "vortan_core/Log.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr quint32 NeverMerge = quint32(-1);

const char MoveText[] = QT_TRANSLATE_NOOP("QObject", "Move Fixtures");
const char RotateText[] = QT_TRANSLATE_NOOP("QObject", "Rotate Fixtures");
const char ReorientText[] = QT_TRANSLATE_NOOP("QObject", "Reorient Fixtures");
const char LockText[] = QT_TRANSLATE_NOOP("QObject", "Set Fixtures Locked");
const char SendToBackText[] = QT_TRANSLATE_NOOP("QObject", "Send Fixtures To Back");

// Gives an empty pointer for an id that holds no Fixture, so callers can skip such ids with one
// test.
Archive::ConstObjectPtr placedFixture(quint32 id)
{
    Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, id);
    return object.as<Fixture>() ? object : Archive::ConstObjectPtr();
}

// The pose of the fixture turned about the pivot by the angle (degrees).
FixturePose turnedAbout(const Fixture &fixture, const QPointF &pivot, double degrees)
{
    const double radians = degrees * RadiansPerDegree;
    // The pivot has to be in the same coordinates as the fixture's position: the group's frame for
    // a grouped fixture.
    const QPointF position = rotatePoint(fixture.position, pivot, std::sin(radians), std::cos(radians));
    return {wrapRotation(degrees + fixture.rotation), position.x(), position.y()};
}

void swapPosition(Fixture &fixture, QPointF &position)
{
    std::swap(fixture.position, position);
}

void swapRotation(Fixture &fixture, double &rotation)
{
    std::swap(fixture.rotation, rotation);
}

void swapPose(Fixture &fixture, FixturePose &pose)
{
    std::swap(fixture.rotation, pose.rotation);
    // The held position is copied out first, because the next two lines overwrite the pose with
    // the fixture's present one.
    const QPointF position(pose.x, pose.y);
    pose.x = fixture.position.x();
    pose.y = fixture.position.y();
    fixture.position = position;
}

void swapLocked(Fixture &fixture, bool &locked)
{
    std::swap(fixture.locked, locked);
}

void swapStackingOrder(Fixture &fixture, qint32 &order)
{
    std::swap(fixture.zOrder, order);
}

} // namespace

template<class Value> bool FixtureSwapCommand<Value>::sameFixtures(const FixtureSwapCommand &other) const
{
    // Equal sizes let the loop below advance the second iterator without testing it for its end.
    if (m_values.size() != other.m_values.size())
        return false;
    auto theirs = other.m_values.begin();
    for (const auto &entry : m_values) {
        if (entry.first != (theirs++)->first)
            return false;
    }
    return true;
}

template<class Value> void FixtureSwapCommand<Value>::swapAll()
{
    for (auto &entry : m_values) {
        const quint32 id = entry.first;
        // The undo history keeps its fixtures alive; one removed behind its back is skipped.
        if (!Archive::getPendingObject(FIXTURE_ARRAY_ID, id).as<Fixture>()) {
            logMessage(LogPriorities::Warning, "Edit '%s' skips fixture %u, which no longer exists",
                       qUtf8Printable(text()), id);
            continue;
        }
        // Opened for editing only after the check above. A skipped fixture's held value stays
        // unexchanged, while the remaining fixtures are still swapped.
        const Archive::ObjectPtr object = Archive::editObject(FIXTURE_ARRAY_ID, id);
        m_swap(*object.as<Fixture>(), entry.second);
    }
}

MoveFixturesCommand::MoveFixturesCommand(const Bitvector &fixtureIds, const QPointF &delta, quint32 mergeKey,
                                         QUndoCommand *parent)
    : FixtureSwapCommand(translatedUndoText<MoveText>, swapPosition, parent), m_mergeKey(mergeKey)
{
    if (!isFinitePoint(delta)) {
        m_usable = false;
        return;
    }
    const auto preset = Archive::getObject(editPresetRef).as<Preset>();
    for (const quint32 id : fixtureIds) {
        const auto object = placedFixture(id);
        if (!object)
            continue;
        const Fixture &fixture = *object.as<Fixture>();
        QPointF step = delta;
        if (fixture.groupId != Archive::INVALID_OBJECT && preset && preset->positionPreset) {
            // Into the group's frame: turned back by the group's rotation.
            const double a = -preset->positionPreset->groupPlacement(fixture.groupId).rotation * RadiansPerDegree;
            const double c = std::cos(a);
            const double s = std::sin(a);
            // For a group turned by 90 degrees, c is 0 and s is -1, so a canvas delta of (10, 0)
            // becomes (0, -10) in the group's frame. Added unturned, it would move the fixture in
            // another direction than the drag.
            step = QPointF(delta.x() * c - delta.y() * s, delta.x() * s + delta.y() * c);
        }
        m_values[id] = fixture.position + step;
    }
}

MoveFixturesCommand::MoveFixturesCommand(const std::map<quint32, QPointF> &positions, quint32 mergeKey,
                                         QUndoCommand *parent)
    : FixtureSwapCommand(translatedUndoText<MoveText>, swapPosition, parent), m_mergeKey(mergeKey)
{
    m_values = positions;
    for (const auto &entry : positions)
        m_usable = m_usable && isFinitePoint(entry.second);
}

bool MoveFixturesCommand::mergeWith(const QUndoCommand *other)
{
    // The cast relies on Qt calling mergeWith only for commands whose id() is the same.
    const auto *move = static_cast<const MoveFixturesCommand *>(other);
    // QUndoStack asks the earlier command after the newer one has run, and deletes the newer one
    // on true. Nothing is copied, as this command already holds the positions from before the
    // gesture. Moving x from 10 to 12 and then to 15 leaves 10 held here; undo puts 10 back and
    // takes up 15 for redo. With differing fixtures, those only in the newer command would lose
    // their old positions.
    return m_mergeKey != NeverMerge && m_mergeKey == move->m_mergeKey && sameFixtures(*move);
}

RotateFixturesCommand::RotateFixturesCommand(const Bitvector &fixtureIds, double delta, QUndoCommand *parent)
    : FixtureSwapCommand(translatedUndoText<RotateText>, swapRotation, parent), m_usable(std::isfinite(delta))
{
    if (!m_usable)
        return;
    for (const quint32 id : fixtureIds) {
        if (const auto object = placedFixture(id))
            m_values[id] = wrapRotation(object.as<Fixture>()->rotation + delta);
    }
}

RotateFixturesCommand::RotateFixturesCommand(const std::map<quint32, double> &rotations, QUndoCommand *parent)
    : FixtureSwapCommand(translatedUndoText<RotateText>, swapRotation, parent)
{
    m_values = rotations;
    for (const auto &entry : rotations)
        m_usable = m_usable && std::isfinite(entry.second);
}

bool RotateFixturesCommand::mergeWith(const QUndoCommand *other)
{
    // No merge key is compared, so a delta rotation and one with given values also fold into a
    // single undo step.
    return sameFixtures(*static_cast<const RotateFixturesCommand *>(other));
}

RotateFixturesAboutPointCommand::RotateFixturesAboutPointCommand(const Bitvector &fixtureIds, double angle,
                                                                 const QPointF &centre, quint32 mergeKey,
                                                                 QUndoCommand *parent)
    : FixtureSwapCommand(translatedUndoText<RotateText>, swapPose, parent),
      m_mergeKey(mergeKey),
      m_usable(std::isfinite(angle) && isFinitePoint(centre))
{
    if (!m_usable)
        return;
    const double half = canvasHalfPitch();
    const GeometryCache &geometry = GeometryCache::instance();
    for (const quint32 id : fixtureIds) {
        const auto object = placedFixture(id);
        if (!object)
            continue;
        const Fixture &fixture = *object.as<Fixture>();
        QPointF local = centre;
        // A grouped fixture's position is relative to its group, so the canvas centre is mapped
        // back through the group's transform before it can serve as pivot.
        if (fixture.groupId != Archive::INVALID_OBJECT)
            local = geometry.groupTransform(fixture.groupId).inverted().map(centre);
        // Positions lie half a pitch below the coordinates of the centre: with half at 2, a centre
        // of (50, 30) gives the pivot (48, 28).
        m_values[id] = turnedAbout(fixture, local - QPointF(half, half), angle);
    }
}

bool RotateFixturesAboutPointCommand::mergeWith(const QUndoCommand *other)
{
    const auto *rotation = static_cast<const RotateFixturesAboutPointCommand *>(other);
    return m_mergeKey != NeverMerge && m_mergeKey == rotation->m_mergeKey && sameFixtures(*rotation);
}

ReorientFixturesCommand::ReorientFixturesCommand(const Bitvector &fixtureIds, QUndoCommand *parent)
    : FixtureSwapCommand(translatedUndoText<ReorientText>, swapPose, parent)
{
    const GeometryCache &geometry = GeometryCache::instance();
    struct Entry
    {
        quint32 id;
        Archive::ConstObjectPtr fixture;
        QRectF rect;
    };
    std::vector<Entry> entries;
    bool allSquare = true;
    for (const quint32 id : fixtureIds) {
        auto object = placedFixture(id);
        if (!object)
            continue;
        const auto fixtureTemplate =
            Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, object.as<Fixture>()->templateId).as<FixtureTemplate>();
        // Without a template the rectangle is empty. Its width and height are both 0, so it counts
        // as square and does not rule out the 90 degree step.
        const QRectF rect = fixtureTemplate ? geometry.templateRect(*fixtureTemplate, false) : QRectF();
        allSquare = allSquare && rect.width() == rect.height();
        entries.push_back({id, std::move(object), rect});
    }
    // The step depends on all the rectangles, hence the two passes. Three square panels and one of
    // 2:1 all turn by 180 degrees, which leaves each rectangle covering the same area.
    const double step = allSquare ? 90.0 : 180.0;
    const double half = canvasHalfPitch();
    for (const Entry &entry : entries) {
        const Fixture &fixture = *entry.fixture.as<Fixture>();
        // The canvas's placement by id, whose local origin is the first pixel's centre, matches the
        // template rectangle; less half a pitch, the centre is in the coordinates of positions.
        const QPointF centre = geometry.fixtureTransform(entry.id, false).map(entry.rect.center());
        m_values[entry.id] = turnedAbout(fixture, centre - QPointF(half, half), step);
    }
}

LockFixturesCommand::LockFixturesCommand(const Bitvector &fixtureIds, bool locked, QUndoCommand *parent)
    : FixtureSwapCommand(translatedUndoText<LockText>, swapLocked, parent)
{
    for (const quint32 id : fixtureIds) {
        // Fixtures already in the wanted state are entered too, so prepare refuses only when no id
        // holds a fixture.
        if (placedFixture(id))
            m_values[id] = locked;
    }
}

SendFixturesToBackCommand::SendFixturesToBackCommand(const Bitvector &fixtureIds, QUndoCommand *parent)
    : FixtureSwapCommand(translatedUndoText<SendToBackText>, swapStackingOrder, parent)
{
    const qint32 lowest = lowestStackingOrder();
    // One below the smallest qint32 would overflow, so m_values stays empty here and prepare
    // refuses the command.
    if (lowest == std::numeric_limits<qint32>::min())
        return;
    const qint32 back = lowest - 1;
    for (const quint32 id : fixtureIds) {
        const auto object = placedFixture(id);
        // With a lowest order of -3, back is -4 and the fixtures all get that same value, whatever
        // their order among themselves was.
        if (object && object.as<Fixture>()->zOrder != back)
            m_values[id] = back;
    }
    if (!m_values.empty())
        setLowestStackingOrder(back);
}

// The template's members are defined in this source file, so other files can link only against the
// value types listed here. A command with a new Value type needs its own line.
template class FixtureSwapCommand<QPointF>;
template class FixtureSwapCommand<double>;
template class FixtureSwapCommand<FixturePose>;
template class FixtureSwapCommand<bool>;
template class FixtureSwapCommand<qint32>;
