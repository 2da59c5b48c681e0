#include "live_control/LiveControlTracker.h"

namespace {

LiveControlTracker *installed = nullptr;

} // namespace

LiveControlTracker::~LiveControlTracker() = default;

LiveControlTracker &LiveControlTracker::instance()
{
    static LiveControlTracker builtIn;
    return installed ? *installed : builtIn;
}

void LiveControlTracker::setInstance(LiveControlTracker *tracker)
{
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
    if (parameterCodes & (1u << RotationOffsetCode))
        m_rotationControlled.insert(groupId);
}

void LiveControlTracker::removeGroup(quint32 groupId)
{
    m_controls.erase(groupId);
    m_rotationControlled.erase(groupId);
}

void LiveControlTracker::clear()
{
    m_controls.clear();
    m_rotationControlled.clear();
}
