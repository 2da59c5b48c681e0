/*
 * Lays desk readings over the source model's answers for properties 2, 3 and 4, one Control entry
 * each, and refuses edits that would compete with them. Selection and profile changes meet in
 * update(), which asks the tracker about driven positions, rebuilds the entries from the committed
 * live-control values and then announces values and flags. Between rebuilds the tracker calls
 * onLiveValue(), which changes an entry's reading but not its state. attach() reads just the step
 * size and the switch, so the entries stay as they are until the next update().
 */
#include "property_models/GroupProxyPropertyModel.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "live_control/LiveControlTracker.h"
#include "property_models/GroupPropertyModel.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/LiveControlCodes.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <cmath>
#include <set>

namespace {

constexpr quint8 GroupTarget = 2;
constexpr quint32 NoGroup = 0xFFFFFFFF;
// Parameter codes 14, 15 and 16 drive properties 2, 3 and 4.
constexpr int FirstCode = 14;
constexpr int FirstProperty = GroupPropertyModel::GroupOffsetX;

// Turns property 2, 3 or 4 into entry 0, 1 or 2. Anything else gives -1, which callers must test
// before indexing m_controls: property 5 yields 3 and so -1.
int controlIndex(int property)
{
    const int index = property - FirstProperty;
    return index >= 0 && index < 3 ? index : -1;
}

// Into (-180, 180]; fmod keeps it one step whatever the size.
double wrapDegrees(double degrees)
{
    // fmod keeps the sign of its argument, so both ends need a correction: -540 leaves -180 and
    // becomes 180, 540 leaves 180 and stays, 190 becomes -170.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped <= -180.0)
        wrapped += 360.0;
    else if (wrapped > 180.0)
        wrapped -= 360.0;
    return wrapped;
}

} // namespace

GroupProxyPropertyModel::GroupProxyPropertyModel(AbstractPropertyModel *source, QObject *parent,
                                                 ZentavoSelectionManager *selection)
    : GroupProxyModelRole(parent), m_selection(selection)
{
    resetLiveControls();
    setSourceModel(source);
}

GroupProxyPropertyModel::~GroupProxyPropertyModel()
{
    // The tracker's callback captures this object, so the subscription must end before the object
    // does.
    LiveControlTracker::instance().unsubscribe(this);
}

const GroupProxyPropertyModel::Control *GroupProxyPropertyModel::control(int property) const
{
    const int index = controlIndex(property);
    return index < 0 ? nullptr : &m_controls[size_t(index)];
}

QVariant GroupProxyPropertyModel::value(int property) const
{
    const QVariant source = AbstractProxyPropertyModel::value(property);
    const Control *entry = control(property);
    // An invalid source stays invalid even when driven, because there is no base to add the
    // reading to.
    if (!m_liveControlEnabled || !source.isValid() || !entry)
        return source;
    if (entry->state == 2)
        return QVariant();
    if (entry->state != 1)
        return source;
    const double live = std::isfinite(entry->liveValue) ? entry->liveValue : 0.0;
    // With a step size of 0.5, an offset of 10 and a reading of 3 show 11.5. A rotation of 170 and
    // a reading of 30 add up to 200, shown as -160.
    const double shown = property == GroupPropertyModel::GroupRotation ? source.toDouble() + live
                                                                       : source.toDouble() + live * m_stepSize;
    // An infinite source gives an infinite sum and is passed on as it is; fmod of infinity would
    // turn it into NaN.
    if (!std::isfinite(shown))
        return source;
    return property == GroupPropertyModel::GroupRotation ? wrapDegrees(shown) : shown;
}

AbstractPropertyModel::Flags GroupProxyPropertyModel::flags(int property) const
{
    Flags result = AbstractProxyPropertyModel::flags(property);
    if (const Control *entry = control(property)) {
        if (entry->state != 0) {
            if (m_liveControlEnabled)
                result = (result & ~Flags(Enabled)) | Indicator2 | Indicator3;
            else
                result |= Indicator2;
        }
    } else if ((property == GroupPropertyModel::GroupAnchorX || property == GroupPropertyModel::GroupAnchorY) &&
               m_anyPositionControlled && m_liveControlEnabled) {
        result &= ~Flags(Enabled);
    }
    return result;
}

// Gate of both setValue() and stepValue(): a refused edit returns false before the source model
// sees it. With the switch off nothing is refused, even where flags() still sets Indicator2.
bool GroupProxyPropertyModel::isLocked(int property) const
{
    if (!m_liveControlEnabled)
        return false;
    if (const Control *entry = control(property))
        return entry->state != 0;
    // The snap moves the rotation centre too.
    return m_anyPositionControlled &&
        (property == GroupPropertyModel::GroupAnchorX || property == GroupPropertyModel::GroupAnchorY ||
         property == GroupPropertyModel::GroupAnchorSnap);
}

bool GroupProxyPropertyModel::setValue(int property, const QVariant &value)
{
    return !isLocked(property) && AbstractProxyPropertyModel::setValue(property, value);
}

bool GroupProxyPropertyModel::stepValue(int property, const QVariant &steps)
{
    return !isLocked(property) && AbstractProxyPropertyModel::stepValue(property, steps);
}

void GroupProxyPropertyModel::attach()
{
    const Archive::ConstObjectPtr canvas = Archive::getObject(canvasPropertiesRef);
    const auto *properties = canvas.as<CanvasProperties>();
    // A missing canvas, one that is not interpolated, or a pitch that is zero, negative or NaN
    // leaves 1.0, so readings are added to the offsets unscaled.
    m_stepSize = properties && properties->interpolated && properties->pixelPitch > 0.0 ? properties->pixelPitch : 1.0;
    const Archive::ConstObjectPtr profile = Archive::getObject(liveControlProfileRef);
    const auto *stored = profile.as<LiveControlProfile>();
    m_liveControlEnabled = stored && stored->enabled;
}

void GroupProxyPropertyModel::selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (deselected.hasType(ZentavoSelectionManager::Groups) || selected.hasType(ZentavoSelectionManager::Groups))
        update();
}

void GroupProxyPropertyModel::liveControlProfileChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *profile = change.newObject.as<LiveControlProfile>();
    // The switch must be set before update(), since setControlled() takes over a stored reading
    // only while it is on and the announced flags depend on it.
    m_liveControlEnabled = profile && profile->enabled;
    update();
}

void GroupProxyPropertyModel::update()
{
    ZentavoSelectionManager *manager = selection();
    const bool anyGroup = manager && manager->isSelected(ZentavoSelectionManager::Groups, SelectionManager::AnyObject);
    // Without a manager or a selected group the tracker is not asked and the flag drops to false,
    // which frees the rotation centre again.
    m_anyPositionControlled = anyGroup &&
        LiveControlTracker::instance().isAnyGroupPositionControlled(
            manager->selection(ZentavoSelectionManager::Groups));
    rebuildLiveControls();
    for (int property = GroupPropertyModel::GroupOffsetX; property <= GroupPropertyModel::GroupRotation; ++property)
        emitValueChanged(property);
    // Flags reach further than values: driven positions take Enabled from the rotation centre,
    // though its value is not altered here.
    for (int property = GroupPropertyModel::GroupOffsetX; property <= GroupPropertyModel::GroupAnchorY; ++property)
        emitFlagsChanged(property);
}

void GroupProxyPropertyModel::resetLiveControls()
{
    m_controls.fill(Control());
}

void GroupProxyPropertyModel::rebuildLiveControls()
{
    resetLiveControls();
    // Done ahead of the manager check, so the previous selection's subscription goes even when
    // there is nothing to rebuild from.
    LiveControlTracker::instance().unsubscribe(this);
    ZentavoSelectionManager *manager = selection();
    if (!manager)
        return;
    const Bitvector &groups = manager->selection(ZentavoSelectionManager::Groups);
    // Each pair keeps the value's number beside its reading, because a lone pair is later
    // subscribed to by that number.
    std::array<std::set<std::pair<double, quint32>>, 3> sets;
    Archive::ConstArrayIterator values = Archive::ConstArrayIterator::committed(LIVE_CONTROL_ARRAY_ID);
    while (values.next()) {
        const auto *value = values.object().as<LiveControlValue>();
        if (!value || value->target != GroupTarget || value->group == NoGroup)
            continue;
        // Code 15 gives index 1 and so property 3. The range test comes before the index is used
        // on the sets.
        const int index = int(value->code) - FirstCode;
        if (index < 0 || index > 2 || !groups.test(value->group))
            continue;
        sets[size_t(index)].emplace(value->value, values.id());
    }
    for (int index = 0; index < 3; ++index)
        if (!sets[size_t(index)].empty())
            setControlled(FirstProperty + index, {sets[size_t(index)].begin(), sets[size_t(index)].end()});
}

void GroupProxyPropertyModel::setControlled(int property, const std::vector<std::pair<double, quint32>> &values)
{
    const int index = controlIndex(property);
    if (index < 0 || values.empty())
        return;
    Control &entry = m_controls[size_t(index)];
    // Several pairs get no subscription: value() answers state 2 with an invalid value and never
    // looks at the reading.
    if (values.size() > 1) {
        entry.state = 2;
        return;
    }
    const auto &[liveValue, valueNumber] = values.front();
    LiveControlTracker::instance().subscribe(this, valueNumber,
                                             [this, property](double value) { onLiveValue(property, value); });
    entry.state = 1;
    // With the switch off the entry keeps NoLiveValue after a reset. The rebuild that follows a
    // profile change fetches the stored reading once the switch is on.
    if (m_liveControlEnabled && std::isfinite(liveValue))
        entry.liveValue = liveValue;
}

void GroupProxyPropertyModel::onLiveValue(int property, double liveValue)
{
    const int index = controlIndex(property);
    if (index < 0)
        return;
    // The reading is kept even with the switch off; only the announcement is held back, because
    // value() then ignores the entry.
    m_controls[size_t(index)].liveValue = std::isfinite(liveValue) ? liveValue : NoLiveValue;
    if (m_liveControlEnabled)
        emitValueChanged(property);
}

ZentavoSelectionManager *GroupProxyPropertyModel::selection() const
{
    return m_selection ? m_selection : ZentavoSelectionManager::instance();
}
