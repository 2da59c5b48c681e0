/*
 * Keeps each group's operation codes as a bit set and, beside it, whether the group's rotation is
 * controlled. That flag is held twice, as a set of ids and as a bit vector, and
 * setRotationControlled changes both together.
 */
#include "live_control/LiveControlTracker.h"

namespace {

LiveControlTracker *installed = nullptr;

} // namespace

LiveControlTracker::LiveControlTracker() : m_rotationControlledGroups(GroupCount) { }

LiveControlTracker::~LiveControlTracker() = default;

LiveControlTracker &LiveControlTracker::instance()
{
    static LiveControlTracker builtIn;
    return installed ? *installed : builtIn;
}

void LiveControlTracker::setInstance(LiveControlTracker *tracker)
{
    // Only the pointer is stored, so the caller keeps ownership and must pass null before
    // destroying the tracker.
    installed = tracker;
}

quint32 LiveControlTracker::groupControls(quint32 groupId) const
{
    const auto found = m_controls.find(groupId);
    return found != m_controls.end() ? found->second : 0;
}

bool LiveControlTracker::isRotationControlled(quint32 groupId) const
{
    return m_rotationControlled.count(groupId) != 0;
}

void LiveControlTracker::addGroupControls(quint32 groupId, quint32 parameterCodes)
{
    m_controls[groupId] |= parameterCodes;
    // Codes without the rotation bit leave an earlier flag standing.
    if (parameterCodes & (1u << RotationOffsetCode))
        setRotationControlled(groupId, true);
}

void LiveControlTracker::removeGroup(quint32 groupId)
{
    m_controls.erase(groupId);
    setRotationControlled(groupId, false);
}

void LiveControlTracker::clear()
{
    m_controls.clear();
    m_rotationControlled.clear();
    m_rotationControlledGroups = Bitvector(GroupCount);
}

void LiveControlTracker::setRotationControlled(quint32 groupId, bool controlled)
{
    if (controlled)
        m_rotationControlled.insert(groupId);
    else
        m_rotationControlled.erase(groupId);
    // Guards the vector's range: 199 is the last id with a bit, while a larger id lives in the set
    // alone.
    if (groupId < GroupCount)
        m_rotationControlledGroups[groupId] = controlled;
}
