#pragma once
// Which live-control operations act on which group and which video input: per group id and per
// input the set of operation codes (bit n for code n, codes 0 to 30) assigned to it, and per group
// whether the rotation offset is among them (the panel processor keeps such groups' rotation
// under live control).
//
// The process has one tracker (instance); the external-control side may install its own
// implementation with setInstance. This one is a plain map. Process state, not stored in the
// project: commands change it only after their step committed, and rebuildFrom brings it back in
// step with a profile.
//
// It also carries the desk's values to whoever shows them: an owner subscribes a callback per
// value number (the id of a LiveControlValue in the control array, 0 to 511), and
// dispatchValueChanges calls, for each committed change of a value object, the callbacks of its
// number with the new value, unless that value is +infinity (none received), not a number, or
// equal to the previous one. Callbacks run in the order they were subscribed; one may unsubscribe
// any owner, itself included, while it runs. Main thread only.

#include "zentavo_objects/VideoInputKey.h"

#include "os/util/Bitvector.h"

#include <QtGlobal>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace Archive {
class ArrayChangeSignal;
} // namespace Archive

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

    // The value numbers of the control array.
    static constexpr quint32 ValueCount = 512;
    // The codes of the group position operations: X, Y and rotation offset.
    static constexpr quint32 PositionCodes = (1u << 14) | (1u << 15) | (1u << RotationOffsetCode);

    using ValueCallback = std::function<void(double value)>;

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

    // True when any group of the bitset (bit g for group g) has an X, Y or rotation offset
    // assigned.
    virtual bool isAnyGroupPositionControlled(const Bitvector &groupIds) const;
    // True when the group has an X, Y or rotation offset assigned.
    virtual bool isGroupPositionControlled(quint32 groupId) const;
    // Whether the profile assigns an operation on the active area (codes 10 to 13). Global
    // parameters are not followed here, so this tracker answers false.
    virtual bool isActiveAreaControlled() const;

    // Replaces the owner's callback for the value number, or appends it; a number at or above
    // ValueCount, a null owner or an empty callback is ignored.
    void subscribe(const void *owner, quint32 valueNumber, ValueCallback callback);
    // Every callback of the owner, on every number; the others keep their order.
    void unsubscribe(const void *owner);
    // The committed changes of the control array (other arrays are ignored).
    void dispatchValueChanges(const Archive::ArrayChangeSignal &change);
    // One value object's change from previous to value, as dispatchValueChanges takes it.
    void dispatchValue(quint32 valueNumber, double previous, double value);
    size_t subscriptionCount(quint32 valueNumber) const;
    // The value last received for the number, as the committed value object holds it; +infinity
    // when none came in or there is no such object.
    double currentValue(quint32 valueNumber) const;

    // Bit g set while group g has the rotation offset assigned (GroupCount bits), kept in step
    // with the code sets; readers copy it and compare block by block.
    const Bitvector &rotationControlledGroups() const { return m_rotationControlledGroups; }

private:
    void setRotationControlled(quint32 groupId, bool controlled);

    std::map<quint32, quint32> m_controls;
    std::map<VideoInputKey, quint32> m_inputControls;
    std::set<quint32> m_rotationControlled;
    Bitvector m_rotationControlledGroups;

    struct Subscription
    {
        const void *owner;
        ValueCallback callback;
    };
    std::vector<std::vector<Subscription>> m_subscriptions;
};
