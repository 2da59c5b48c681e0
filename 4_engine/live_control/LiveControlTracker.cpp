/*
 * Keeps the sets of live-control operation codes for the whole output, each group and each video
 * input, and passes changed control values to subscribers. Controls come in through the add and
 * remove methods or are rebuilt from a profile, which clears them first and then goes through the
 * same add methods. Every change of the rotation offset also passes through setRotationControlled,
 * so the rotation marks follow the code sets. Values take a separate path: handleValuesChanged
 * picks the value objects out of a committed change and dispatchValue calls the owners. Clearing
 * controls leaves the subscriptions alone.
 */
#include "live_control/LiveControlTracker.h"

#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArrayChangeSignal.h"
#include "vortan_core/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Not owned: whoever installs a tracker keeps it alive and installs null before destroying it.
LiveControlTracker *installed = nullptr;

constexpr quint32 rotationOffsetBit = 1u << LiveControlTracker::RotationOffsetCode;

// Codes 0 to 30 only: bit 31 names no operation.
constexpr quint32 operationBits = 0x7FFFFFFFu;

} // namespace

// Both containers get their full size here, 200 bits and 512 lists, since later code indexes them
// directly after a range check.
LiveControlTracker::LiveControlTracker() : m_rotationControlledGroups(GroupCount), m_subscriptions(ValueCount) { }

LiveControlTracker::~LiveControlTracker() = default;

LiveControlTracker &LiveControlTracker::instance()
{
    static LiveControlTracker builtIn;
    // Installing another tracker moves nothing across: codes and subscriptions stay with the
    // tracker that received them.
    return installed ? *installed : builtIn;
}

void LiveControlTracker::setInstance(LiveControlTracker *tracker)
{
    installed = tracker;
}

quint32 LiveControlTracker::groupControls(quint32 groupId) const
{
    // Uses find because operator[] would add an empty entry for every group that is merely asked
    // about.
    const auto found = m_controls.find(groupId);
    return found != m_controls.end() ? found->second : 0;
}

bool LiveControlTracker::isRotationControlled(quint32 groupId) const
{
    return groupId < GroupCount && m_rotationControlledGroups.test(groupId);
}

void LiveControlTracker::addGroupControls(quint32 groupId, quint32 parameterCodes)
{
    // The mask drops bit 31: 0x80010000 is stored as 0x00010000, which is code 16 alone.
    m_controls[groupId] |= parameterCodes & operationBits;
    if (parameterCodes & rotationOffsetBit)
        setRotationControlled(groupId, true);
}

void LiveControlTracker::removeGroupControls(quint32 groupId, quint32 parameterCodes)
{
    // Comes before the lookup, as the return for a group without an entry would otherwise skip the
    // mark.
    if (parameterCodes & rotationOffsetBit)
        setRotationControlled(groupId, false);
    const auto found = m_controls.find(groupId);
    if (found == m_controls.end())
        return;
    // For example, 0x1C000 less 0x10000 leaves 0xC000 and the entry stays; taking out 0xC000 as
    // well leaves 0 and the entry is erased.
    found->second &= ~parameterCodes;
    if (found->second == 0)
        m_controls.erase(found);
}

void LiveControlTracker::removeGroup(quint32 groupId)
{
    m_controls.erase(groupId);
    setRotationControlled(groupId, false);
}

quint32 LiveControlTracker::videoInputControls(const VideoInputKey &key) const
{
    const auto found = m_inputControls.find(key);
    return found != m_inputControls.end() ? found->second : 0;
}

void LiveControlTracker::addVideoInputControls(const VideoInputKey &key, quint32 parameterCodes)
{
    // Since internal keys never get in here, the remove methods need no check of their own.
    if (key.kind == VideoInputKey::Internal)
        return;
    m_inputControls[key] |= parameterCodes & operationBits;
}

void LiveControlTracker::removeVideoInputControls(const VideoInputKey &key, quint32 parameterCodes)
{
    const auto found = m_inputControls.find(key);
    if (found == m_inputControls.end())
        return;
    found->second &= ~parameterCodes;
    if (found->second == 0)
        m_inputControls.erase(found);
}

void LiveControlTracker::removeVideoInput(const VideoInputKey &key)
{
    m_inputControls.erase(key);
}

quint32 LiveControlTracker::globalControls() const
{
    return m_globalControls;
}

void LiveControlTracker::rebuild()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(liveControlProfileRef);
    // The cast gives null without a profile object, and the old controls must not outlive the
    // profile they came from.
    if (const auto *profile = holder.as<LiveControlProfile>())
        rebuildFromProfile(*profile);
    else
        clearControls();
}

void LiveControlTracker::rebuildFromProfile(const LiveControlProfile &profile)
{
    // The add methods only OR codes in, so without this the assignments of the previous profile
    // would remain.
    clearControls();
    for (int index = 0; index < profile.parameterCount(); ++index) {
        const quint32 codes = profile.parameterCodeSet({index});
        // Adding creates the entry, so a parameter without codes would leave an empty one behind.
        if (codes == 0)
            continue;
        switch (profile.parameter(index).target) {
        case GlobalTarget:
            m_globalControls |= codes;
            break;
        case VideoInputTarget:
            addVideoInputControls(profile.channelVideoInput(index), codes);
            break;
        case GroupTarget:
            if (const quint32 groupId = profile.channelGroup(index); groupId != LiveControlProfile::NoGroup)
                addGroupControls(groupId, codes);
            break;
        default:
            break;
        }
    }
}

void LiveControlTracker::clearControls()
{
    m_globalControls = 0;
    m_controls.clear();
    m_inputControls.clear();
    // A new bit set of the same size: all marks are gone and ids 0 to 199 remain valid indexes.
    m_rotationControlledGroups = Bitvector(GroupCount);
}

void LiveControlTracker::clearSubscriptions()
{
    // Empties the lists but keeps all 512, because a value number is used as an index into them.
    for (std::vector<Subscription> &list : m_subscriptions)
        list.clear();
}

void LiveControlTracker::clear()
{
    clearControls();
    clearSubscriptions();
}

void LiveControlTracker::setRotationControlled(quint32 groupId, bool controlled)
{
    if (groupId >= GroupCount) {
        // Only setting a mark is logged. Clearing one beyond the range changes nothing, as no such
        // mark could have been set.
        if (controlled)
            logMessage(LogPriorities::Warning, "Live control: group %u is beyond the %u groups; no rotation mark",
                       groupId, GroupCount);
        return;
    }
    m_rotationControlledGroups[groupId] = controlled;
}

bool LiveControlTracker::isAnyGroupPositionControlled(const Bitvector &groupIds) const
{
    for (const auto &[groupId, codes] : m_controls)
        if ((codes & PositionCodes) != 0 && groupIds.test(groupId))
            return true;
    return false;
}

bool LiveControlTracker::isGroupPositionControlled(quint32 groupId) const
{
    return (groupControls(groupId) & PositionCodes) != 0;
}

bool LiveControlTracker::isActiveAreaControlled() const
{
    // The mask is 0x3C00, bits 10 to 13; one of them is enough.
    return (m_globalControls & ActiveAreaCodes) != 0;
}

void LiveControlTracker::subscribe(const void *owner, quint32 valueNumber, ValueCallback callback)
{
    if (!owner || !callback || valueNumber >= ValueCount)
        return;
    std::vector<Subscription> &list = m_subscriptions[valueNumber];
    const auto found =
        std::find_if(list.begin(), list.end(), [owner](const Subscription &entry) { return entry.owner == owner; });
    // Replacing the callback in place keeps the owner's position in the calling order.
    if (found != list.end())
        found->callback = std::move(callback);
    else
        list.push_back({owner, std::move(callback)});
}

void LiveControlTracker::unsubscribe(const void *owner)
{
    // An owner may be subscribed to several numbers and no index by owner exists, so every list is
    // searched.
    for (std::vector<Subscription> &list : m_subscriptions)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [owner](const Subscription &entry) { return entry.owner == owner; }),
                   list.end());
}

size_t LiveControlTracker::subscriptionCount(quint32 valueNumber) const
{
    return valueNumber < ValueCount ? m_subscriptions[valueNumber].size() : 0;
}

double LiveControlTracker::currentValue(quint32 valueNumber) const
{
    if (valueNumber >= ValueCount)
        return std::numeric_limits<double>::infinity();
    const auto *value = Archive::getObject(LIVE_CONTROL_ARRAY_ID, valueNumber).as<LiveControlValue>();
    return value ? value->value : std::numeric_limits<double>::infinity();
}

void LiveControlTracker::handleValuesChanged(const Archive::ArrayChangeSignal &change)
{
    if (change.arrayId != LIVE_CONTROL_ARRAY_ID || !change.changes)
        return;
    for (const Archive::ArrayObjectChange &object : *change.changes) {
        const auto *current = object.newObject.as<LiveControlValue>();
        // A change without a new value object, such as a removal, has nothing to pass on.
        if (!current)
            continue;
        const auto *previous = object.oldObject.as<LiveControlValue>();
        // Without an old object +infinity serves as the previous value, so a first finite value
        // such as 0.5 counts as a change. A second 0.5 equals its predecessor and is dropped.
        dispatchValue(object.objectId, previous ? previous->value : std::numeric_limits<double>::infinity(),
                      current->value);
    }
}

void LiveControlTracker::dispatchValue(quint32 valueNumber, double previous, double value)
{
    // NaN needs its own test, because it never equals the previous value and would get past the
    // last comparison.
    if (valueNumber >= ValueCount || std::isnan(value) || value == std::numeric_limits<double>::infinity() ||
        value == previous)
        return;
    // A callback may unsubscribe owners (a proxy rebuilding its controls): call each owner that
    // was subscribed when the dispatch began and still is when its turn comes.
    const std::vector<Subscription> &list = m_subscriptions[valueNumber];
    if (list.size() == 1) {
        // Copied because the callback may unsubscribe its own owner, which would destroy the
        // stored function while it is running.
        const ValueCallback callback = list.front().callback;
        callback(value);
        return;
    }
    // Owners are noted instead of iterators, which an erase inside a callback would invalidate.
    // One that subscribes during the dispatch is not in this list and waits for the next change.
    std::vector<const void *> owners;
    owners.reserve(list.size());
    for (const Subscription &entry : list)
        owners.push_back(entry.owner);
    for (const void *owner : owners) {
        // Searched again on each turn, so an owner removed by an earlier callback is skipped and a
        // replaced callback is used in its new form.
        const auto found =
            std::find_if(list.begin(), list.end(), [owner](const Subscription &entry) { return entry.owner == owner; });
        if (found == list.end())
            continue;
        const ValueCallback callback = found->callback;
        callback(value);
    }
}
