/*
 * Merges the selected groups into one set of cached values and turns edits into commands on all of
 * them. refresh rebuilds the cache from the groups and the edited preset's placements, and
 * announces what differs; attach, a changed group selection and a placement change in the preset
 * editor trigger it. Edits do not write the cache. Offset, rotation and anchor edits first pass
 * placementEditable, while name, colour and lock do not. attach connects the model to the editor
 * and detach ends that connection.
 */
#include "property_models/GroupPropertyModel.h"

#include "property_models/PropertyValues.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/PresetEditor.h"
#include "command_helpers/GeometryCache.h"
#include "commands/CommandExecutor.h"
#include "commands/GroupPropertyCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <cmath>

namespace {

// The placements of the edited preset, read once per pass.
class Placements
{
public:
    // m_positions points into the preset that m_holder keeps alive, so the two must stay together.
    // Without a preset the pointer is null and of() returns a default placement for every group.
    Placements() : m_holder(Archive::getObject(editPresetRef))
    {
        const auto *preset = m_holder.as<Preset>();
        m_positions = preset ? preset->positionPreset.get() : nullptr;
    }
    GroupPlacement of(quint32 groupId) const
    {
        return m_positions ? m_positions->groupPlacement(groupId) : GroupPlacement();
    }

private:
    Archive::ConstObjectPtr m_holder;
    const PositionPreset *m_positions = nullptr;
};

// The step count truncated towards zero; false for a count that is no finite number or too large.
bool readSteps(const QVariant &value, int &steps)
{
    // Counts of 2.9 and -2.9 become 2 and -2. The limit of a million keeps large counts within the
    // range of int.
    double count = 0.0;
    if (!PropertyValues::readDouble(value, count) || std::fabs(count) > 1e6)
        return false;
    steps = int(std::trunc(count));
    return true;
}

// The point of the rectangle that a snap code names; false for a code outside the table.
bool snapPoint(const QRectF &box, unsigned code, QPointF &point)
{
    using M = GroupPropertyModel;
    // For a box at (10, 20) that is 40 wide and 20 high, the right edge is 50, the bottom 40 and
    // the centre (30, 30). SnapTop then gives (30, 20), and SnapBottom with SnapRight gives (50,
    // 40).
    const double left = box.x();
    const double top = box.y();
    const double right = box.x() + box.width();
    const double bottom = box.y() + box.height();
    const double centreX = box.x() + box.width() * 0.5;
    const double centreY = box.y() + box.height() * 0.5;
    switch (code) {
    // No side named means the centre of the box. One side gives the middle of that edge, two
    // adjoining sides give their corner, and opposite sides such as SnapLeft with SnapRight have
    // no case.
    case 0:
        point = QPointF(centreX, centreY);
        return true;
    case M::SnapTop:
        point = QPointF(centreX, top);
        return true;
    case M::SnapLeft:
        point = QPointF(left, centreY);
        return true;
    case M::SnapTop | M::SnapLeft:
        point = QPointF(left, top);
        return true;
    case M::SnapBottom:
        point = QPointF(centreX, bottom);
        return true;
    case M::SnapBottom | M::SnapLeft:
        point = QPointF(left, bottom);
        return true;
    case M::SnapRight:
        point = QPointF(right, centreY);
        return true;
    case M::SnapTop | M::SnapRight:
        point = QPointF(right, top);
        return true;
    case M::SnapBottom | M::SnapRight:
        point = QPointF(right, bottom);
        return true;
    default:
        return false;
    }
}

} // namespace

using PropertyValues::readDouble;

GroupPropertyModel::GroupPropertyModel(PresetEditor *presetEditor, QObject *parent, ZentavoSelectionManager *selection)
    : GroupModelRole(parent), m_presetEditor(presetEditor), m_selection(selection)
{ }

QString GroupPropertyModel::title() const
{
    return tr("Group");
}

QVariant GroupPropertyModel::value(int property) const
{
    // Mixed marks a number on which the selected groups differ. It leaves the model as an invalid
    // QVariant, so a view does not show the marker as a coordinate.
    const auto finite = [](double number) { return number == Mixed ? QVariant() : QVariant(number); };
    switch (property) {
    case GroupName:
        return m_name;
    case GroupColour:
        return m_colour;
    case GroupOffsetX:
        return finite(m_offsetX);
    case GroupOffsetY:
        return finite(m_offsetY);
    case GroupRotation:
        return finite(m_rotation);
    case GroupAnchorX:
        return finite(m_anchorX);
    case GroupAnchorY:
        return finite(m_anchorY);
    case GroupLocked:
        return m_locked;
    default:
        return QVariant();
    }
}

// Converts the value and passes it to the setter, which applies it to the selected groups.
// GroupAnchorSnap can be written but not read: it is a one-time move of the anchor, and value()
// has no case for it.
bool GroupPropertyModel::setValue(int property, const QVariant &value)
{
    double number = 0.0;
    switch (property) {
    case GroupName:
        return value.canConvert<QString>() && setName(value.toString());
    case GroupColour:
        return setColour(value);
    case GroupOffsetX:
        return readDouble(value, number) && setOffsetComponent(true, number);
    case GroupOffsetY:
        return readDouble(value, number) && setOffsetComponent(false, number);
    case GroupRotation:
        return readDouble(value, number) && setRotation(number);
    case GroupAnchorX:
        return readDouble(value, number) && setAnchorX(number);
    case GroupAnchorY:
        return readDouble(value, number) && setAnchorY(number);
    case GroupAnchorSnap: {
        bool ok = false;
        const uint code = value.toUInt(&ok);
        return ok && snapAnchor(code);
    }
    case GroupLocked:
        return value.userType() == QMetaType::Bool && setLocked(value.toBool());
    default:
        return false;
    }
}

// Covers the five placement numbers. A count that readSteps refuses ends here, before a command is
// built.
bool GroupPropertyModel::stepValue(int property, const QVariant &steps)
{
    int count = 0;
    if (!readSteps(steps, count))
        return false;
    switch (property) {
    case GroupOffsetX:
        return stepOffsetX(count);
    case GroupOffsetY:
        return stepOffsetY(count);
    case GroupRotation:
        return stepRotation(count);
    case GroupAnchorX:
        return stepAnchorX(count);
    case GroupAnchorY:
        return stepAnchorY(count);
    default:
        return false;
    }
}

AbstractPropertyModel::Flags GroupPropertyModel::flags(int property) const
{
    // A lock and disabled canvas edits have the same effect: the field stays visible but cannot be
    // edited.
    const Flags placement = m_locked ? Flags(Visible) : m_editsEnabled ? Flags(Enabled | Visible) : Flags(Visible);
    switch (property) {
    case GroupName:
        return m_nameIsDefault ? Flags(Enabled | Visible | Placeholder) : Flags(Enabled | Visible);
    case GroupOffsetX:
    case GroupOffsetY:
    case GroupAnchorX:
    case GroupAnchorY:
        return placement;
    // Support level 0 removes Visible and leaves the rest of the placement flags, level 1 adds
    // Indicator1, and any other level behaves like the offset fields.
    case GroupRotation:
        if (m_rotationSupport == 1)
            return placement | Indicator1;
        if (m_rotationSupport == 0)
            return placement & ~Flags(Visible);
        return placement;
    default:
        return Flags(Enabled | Visible);
    }
}

void GroupPropertyModel::attach(const PlatformDefinition &definition)
{
    const int support = int(definition.rotationSupport());
    if (support != m_rotationSupport) {
        m_rotationSupport = support;
        emitFlagsChanged(GroupRotation);
    }
    const Archive::ConstObjectPtr canvas = Archive::getObject(canvasPropertiesRef);
    applyCanvasProperties(canvas.as<CanvasProperties>());
    refresh();
    // Dropping the old connection first keeps a second attach from leaving two of them, which
    // would refresh twice for one change.
    QObject::disconnect(m_editorConnection);
    if (m_presetEditor)
        m_editorConnection =
            connect(m_presetEditor, &PresetEditor::changed, this, [this](PresetEditor::ChangeFlags changes) {
                if (changes & PlacementChanged)
                    refresh();
            });
}

void GroupPropertyModel::detach()
{
    QObject::disconnect(m_editorConnection);
    m_editorConnection = QMetaObject::Connection();
}

void GroupPropertyModel::applyCanvasProperties(const CanvasProperties *canvas)
{
    // The step is the pixel pitch when the canvas is interpolated and the pitch is positive,
    // otherwise 1. With a pitch of 2.5, three steps move a group by 7.5; without interpolation
    // they move it by 3.
    m_stepSize = canvas && canvas->interpolated && canvas->pixelPitch > 0.0 ? canvas->pixelPitch : 1.0;
    // A missing canvas object counts as editable.
    const bool editsEnabled = !canvas || canvas->editsEnabled;
    if (editsEnabled != m_editsEnabled) {
        m_editsEnabled = editsEnabled;
        for (int property : {GroupOffsetX, GroupOffsetY, GroupRotation, GroupAnchorX, GroupAnchorY})
            emitFlagsChanged(property);
    }
}

void GroupPropertyModel::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    applyCanvasProperties(change.newObject.as<CanvasProperties>());
}

// Looks at both sets, because removing a group from the selection can turn a mixed value back into
// a common one.
void GroupPropertyModel::selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (deselected.hasType(ZentavoSelectionManager::Groups) || selected.hasType(ZentavoSelectionManager::Groups))
        refresh();
}

// While another kind of object is selected, the cache is left as it was and nothing is announced.
void GroupPropertyModel::refresh()
{
    ZentavoSelectionManager *manager = selection();
    if (!manager || manager->currentKind() != qint32(ZentavoSelectionManager::Groups))
        return;
    const QString oldName = m_name;
    const QColor oldColour = m_colour;
    const double oldDoubles[] = {m_offsetX, m_offsetY, m_rotation, m_anchorX, m_anchorY};
    const bool oldLocked = m_locked;
    // Reset before the pass, so an empty group selection ends up unlocked. The old state is saved
    // above for the comparison at the end.
    m_locked = false;

    const Placements placements;
    const Bitvector &groups = manager->selection(ZentavoSelectionManager::Groups);
    bool first = true;
    size_t count = 0;
    quint32 onlyId = 0;
    for (const quint32 id : groups) {
        ++count;
        onlyId = id;
        const Archive::ConstObjectPtr holder = Archive::getObject(GROUP_ARRAY_ID, id);
        const auto *group = holder.as<Group>();
        if (!group)
            continue;
        const GroupPlacement placement = placements.of(id);
        // The anchor is shown as an absolute position: an offset of (10, 20) with an anchorPos of
        // (3, 4) gives anchor values of 13 and 24. The order here has to match the cached array,
        // which is walked with the same index.
        const double fresh[] = {placement.offset.x(), placement.offset.y(), placement.rotation,
                                placement.offset.x() + placement.anchorPos.x(),
                                placement.offset.y() + placement.anchorPos.y()};
        double *cached[] = {&m_offsetX, &m_offsetY, &m_rotation, &m_anchorX, &m_anchorY};
        if (first) {
            m_name = group->name;
            m_colour = group->colour;
            for (size_t i = 0; i < 5; ++i)
                *cached[i] = fresh[i];
            m_locked = group->locked;
        } else {
            // The first group found sets the values and later ones can only turn them into
            // "differs": an empty name, an invalid colour or Mixed. Such a marker stays for the
            // rest of the pass, since another mismatch writes the same marker again.
            if (group->name != m_name)
                m_name.clear();
            if (group->colour != m_colour)
                m_colour = QColor();
            for (size_t i = 0; i < 5; ++i)
                if (*cached[i] != fresh[i])
                    *cached[i] = Mixed;
            // One locked group is enough to show the whole selection as locked, whichever position
            // it has in the order.
            if (group->locked != m_locked)
                m_locked = true;
        }
        first = false;
    }
    // An empty name can mean one group without a name or several groups that differ. Only the
    // first case gets a display name and the placeholder flag; the second stays empty.
    m_nameIsDefault = count == 1 && m_name.isEmpty();
    if (m_nameIsDefault)
        m_name = groupDisplayName(onlyId);

    if (m_name != oldName)
        emitValueChanged(GroupName);
    if (m_colour != oldColour)
        emitValueChanged(GroupColour);
    const double fresh[] = {m_offsetX, m_offsetY, m_rotation, m_anchorX, m_anchorY};
    // Adding the index to GroupOffsetX needs the five property ids to be consecutive and in the
    // order of the array.
    for (int i = 0; i < 5; ++i)
        // NaN placements compare unequal every time; they are announced like any change.
        if (!(fresh[i] == oldDoubles[i]))
            emitValueChanged(GroupOffsetX + i);
    // The placement flags depend on the lock, so they are announced along with it.
    if (m_locked != oldLocked) {
        emitValueChanged(GroupLocked);
        for (int property : {GroupOffsetX, GroupOffsetY, GroupRotation, GroupAnchorX, GroupAnchorY})
            emitFlagsChanged(property);
    }
}

ZentavoSelectionManager *GroupPropertyModel::selection() const
{
    // A manager passed to the constructor takes precedence over the shared instance.
    return m_selection ? m_selection : ZentavoSelectionManager::instance();
}

const Bitvector &GroupPropertyModel::selectedGroups() const
{
    // The static empty set gives the returned reference something lasting to refer to when there
    // is no manager.
    static const Bitvector none;
    ZentavoSelectionManager *manager = selection();
    return manager ? manager->selection(ZentavoSelectionManager::Groups) : none;
}

// A single locked group blocks the edit for the whole selection, so a command does not move just
// some of the groups. The locks are read from the groups themselves, because m_locked is only as
// recent as the last refresh.
bool GroupPropertyModel::placementEditable() const
{
    if (!m_editsEnabled)
        return false;
    for (const quint32 id : selectedGroups()) {
        const Archive::ConstObjectPtr holder = Archive::getObject(GROUP_ARRAY_ID, id);
        const auto *group = holder.as<Group>();
        if (group && group->locked)
            return false;
    }
    return true;
}

// Taking the pointer by value converts any command type to the base type and gives executeCommand
// a named pointer to work on.
bool GroupPropertyModel::run(std::unique_ptr<ArchiveCommand> command)
{
    return executeCommand(command);
}

bool GroupPropertyModel::setName(const QString &name)
{
    return run(std::make_unique<SetGroupNameCommand>(selectedGroups(), name));
}

// A value that is no colour is not refused: it becomes an invalid QColor and is passed to the
// command.
bool GroupPropertyModel::setColour(const QVariant &colour)
{
    const QColor chosen = colour.canConvert<QColor>() ? colour.value<QColor>() : QColor();
    return run(std::make_unique<SetGroupColourCommand>(selectedGroups(), chosen));
}

bool GroupPropertyModel::setOffsetComponent(bool alongX, double coordinate)
{
    if (!placementEditable())
        return false;
    // Each group's own offset is read so that the other coordinate survives. Setting x to 4 on
    // groups at (2, 5) and (8, 9) gives (4, 5) and (4, 9).
    const Placements placements;
    auto command = std::make_unique<SetGroupOffsetCommand>(NoGroupMergeKey);
    for (const quint32 id : selectedGroups()) {
        QPointF offset = placements.of(id).offset;
        if (alongX)
            offset.setX(coordinate);
        else
            offset.setY(coordinate);
        command->setOffset(id, offset);
    }
    return run(std::move(command));
}

bool GroupPropertyModel::setRotation(double degrees)
{
    if (!placementEditable())
        return false;
    return run(std::make_unique<SetGroupRotationCommand>(selectedGroups(), degrees));
}

bool GroupPropertyModel::setAnchor(bool alongX, double coordinate)
{
    if (!placementEditable())
        return false;
    const Placements placements;
    auto command = std::make_unique<SetGroupAnchorPosCommand>();
    for (const quint32 id : selectedGroups()) {
        const GroupPlacement placement = placements.of(id);
        // The coordinate is absolute, like the value shown, so it replaces one part of offset plus
        // anchorPos. With an offset of (10, 20) and an anchorPos of (3, 4), setting x to 15 asks
        // for a centre of (15, 24). The command also gets the present placement.
        QPointF centre = placement.offset + placement.anchorPos;
        if (alongX)
            centre.setX(coordinate);
        else
            centre.setY(coordinate);
        command->setAnchor(id, placement, centre);
    }
    return run(std::move(command));
}

bool GroupPropertyModel::setAnchorX(double x)
{
    return setAnchor(true, x);
}

bool GroupPropertyModel::setAnchorY(double y)
{
    return setAnchor(false, y);
}

bool GroupPropertyModel::snapAnchor(unsigned code)
{
    if (!placementEditable())
        return false;
    const Placements placements;
    GeometryCache &geometry = GeometryCache::instance();
    auto command = std::make_unique<SetGroupAnchorPosCommand>();
    for (const quint32 id : selectedGroups()) {
        const Archive::ConstObjectPtr holder = Archive::getObject(GROUP_ARRAY_ID, id);
        const auto *group = holder.as<Group>();
        QPointF point;
        // A missing group or an unknown code leaves that group out of the command.
        if (!group || !snapPoint(geometry.fixturesBoundingRect(group->fixtureBitset(), false), code, point))
            continue;
        // The snap point is taken from the box of the group's fixtures and then mapped through the
        // group's transform, so each group snaps to its own box and not to one around the
        // selection.
        command->setAnchor(id, placements.of(id), geometry.groupTransform(id).map(point));
    }
    return run(std::move(command));
}

// Does not ask placementEditable: with that check, a locked group could not be unlocked again.
bool GroupPropertyModel::setLocked(bool locked)
{
    return run(std::make_unique<SetGroupLockedCommand>(selectedGroups(), locked));
}

bool GroupPropertyModel::stepOffsetX(int steps)
{
    if (!placementEditable())
        return false;
    // Passes a difference for the command to apply to the selected groups, so groups at different
    // offsets keep their distance from one another. setOffsetComponent, in contrast, gives them a
    // common coordinate.
    return run(
        std::make_unique<SetGroupOffsetCommand>(selectedGroups(), QPointF(steps * m_stepSize, 0.0), NoGroupMergeKey));
}

bool GroupPropertyModel::stepOffsetY(int steps)
{
    if (!placementEditable())
        return false;
    return run(
        std::make_unique<SetGroupOffsetCommand>(selectedGroups(), QPointF(0.0, steps * m_stepSize), NoGroupMergeKey));
}

bool GroupPropertyModel::stepRotation(int degrees)
{
    if (!placementEditable())
        return false;
    // A rotation step is one whole degree and does not use m_stepSize, which is a length on the
    // canvas.
    return run(std::make_unique<OffsetGroupRotationCommand>(selectedGroups(), double(degrees)));
}

bool GroupPropertyModel::stepAnchorX(int steps)
{
    if (!placementEditable())
        return false;
    // The step is a difference in anchor position, scaled by m_stepSize like an offset step.
    return run(std::make_unique<SetGroupAnchorPosCommand>(selectedGroups(), QPointF(steps * m_stepSize, 0.0)));
}

bool GroupPropertyModel::stepAnchorY(int steps)
{
    if (!placementEditable())
        return false;
    return run(std::make_unique<SetGroupAnchorPosCommand>(selectedGroups(), QPointF(0.0, steps * m_stepSize)));
}
