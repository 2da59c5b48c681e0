#pragma once
// Which live-control operations act on which group and which video input: per group id and per
// input the set of operation codes (bit n for code n, codes 0 to 30) assigned to it, and per group
// whether the rotation offset is among them (the panel processor keeps such groups' rotation
// under live control).
//
// The process has one tracker (instance); the external-control side may install its own
// implementation with setInstance. This one is a plain map. Process state, not stored in the
// project: commands change it only after their step committed, and rebuildFrom brings it back in
// step with a profile. Main thread only.

#include "zentavo_objects/VideoInputKey.h"

#include "os/util/Bitvector.h"

#include <QtGlobal>

#include <map>
#include <set>

class LiveControlProfile;

class LiveControlTracker
{
public:
    // The code of the rotation-offset operation.
    static constexpr quint32 RotationOffsetCode = 16;
    // Group ids run from 0 to 199.
    static constexpr quint32 GroupCount = 200;
    // The targets of a profile parameter that the tracker follows.
    static constexpr quint8 VideoInputTarget = 1;
    static constexpr quint8 GroupTarget = 2;

    LiveControlTracker();

    virtual ~LiveControlTracker();

    static LiveControlTracker &instance();
    // Null returns to the built-in tracker.
    static void setInstance(LiveControlTracker *tracker);

    // The group's code set; 0 for a group without an entry.
    virtual quint32 groupControls(quint32 groupId) const;
    virtual bool isRotationControlled(quint32 groupId) const;
    // ORs the codes into the group's entry, creating it.
    virtual void addGroupControls(quint32 groupId, quint32 parameterCodes);
    // Takes the codes out of the group's entry; an entry left without codes goes.
    virtual void removeGroupControls(quint32 groupId, quint32 parameterCodes);
    // Erases the group's entry.
    virtual void removeGroup(quint32 groupId);

    // The same for video inputs; keys of the internal kind (0) are ignored.
    virtual quint32 videoInputControls(const VideoInputKey &key) const;
    virtual void addVideoInputControls(const VideoInputKey &key, quint32 parameterCodes);
    virtual void removeVideoInputControls(const VideoInputKey &key, quint32 parameterCodes);

    // Clears every entry, then adds each parameter's code to its input (target 1) or its group
    // (target 2), as the profile assigns them; parameters assigned to none add nothing.
    virtual void rebuildFrom(const LiveControlProfile &profile);
    virtual void clear();

    // Bit g set while group g has the rotation offset assigned (GroupCount bits), kept in step
    // with the code sets; readers copy it and compare block by block.
    const Bitvector &rotationControlledGroups() const { return m_rotationControlledGroups; }

private:
    void setRotationControlled(quint32 groupId, bool controlled);

    std::map<quint32, quint32> m_controls;
    std::map<VideoInputKey, quint32> m_inputControls;
    std::set<quint32> m_rotationControlled;
    Bitvector m_rotationControlledGroups;
};
