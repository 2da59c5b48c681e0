#pragma once
// Which live-control operations act on the whole output, on which group and on which video input:
// the set of operation codes (bit n for code n, codes 0 to 30) assigned globally, per group id and
// per input, and per group whether the rotation offset is among them (the panel processor keeps
// such groups' rotation under live control). Rotation marks exist for group ids 0 to 199 only; a
// larger id keeps its code set but no mark (logged).
//
// The process has one tracker (instance); the external-control side may install its own
// implementation with setInstance. This one is a plain map. Process state, not stored in the
// project: commands change it only after their step committed, and rebuildFromProfile brings it
// back in step with a profile.
//
// It also carries the desk's values to whoever shows them: an owner subscribes a callback per
// value number (the id of a LiveControlValue in the control array, 0 to 511), and
// handleValuesChanged calls, for each committed change of a value object, the callbacks of its
// number with the new value, unless that value is +infinity (none received), not a number, or
// equal to the previous one. Callbacks run in the order they were subscribed; one may unsubscribe
// any owner, itself included, while it runs. Main thread only.

#include "zentavo_objects/VideoInputKey.h"

#include "os/util/Bitvector.h"

#include <QtGlobal>

#include <functional>
#include <map>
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
    static constexpr quint8 GlobalTarget = 0;
    static constexpr quint8 VideoInputTarget = 1;
    static constexpr quint8 GroupTarget = 2;

    // The value numbers of the control array.
    static constexpr quint32 ValueCount = 512;
    // The codes of the group position operations: X, Y and rotation offset.
    static constexpr quint32 PositionCodes = (1u << 14) | (1u << 15) | (1u << RotationOffsetCode);
    // The codes of the active area's top, left, width and height.
    static constexpr quint32 ActiveAreaCodes = (1u << 10) | (1u << 11) | (1u << 12) | (1u << 13);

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
    // Takes the codes out of the group's entry (an entry left without codes goes); codes holding
    // the rotation offset clear the group's rotation mark, also when it has no entry.
    virtual void removeGroupControls(quint32 groupId, quint32 parameterCodes);
    // Erases the group's entry.
    virtual void removeGroup(quint32 groupId);

    // The same for video inputs; keys of the internal kind (0) are ignored.
    virtual quint32 videoInputControls(const VideoInputKey &key) const;
    virtual void addVideoInputControls(const VideoInputKey &key, quint32 parameterCodes);
    virtual void removeVideoInputControls(const VideoInputKey &key, quint32 parameterCodes);
    virtual void removeVideoInput(const VideoInputKey &key);

    // The codes assigned to the whole output (target 0).
    virtual quint32 globalControls() const;

    // Rebuilds from the project's committed profile; without one the controls are only cleared.
    virtual void rebuild();
    // Clears the controls, then adds each parameter's code to the global set (target 0), its
    // input (target 1) or its group (target 2), as the profile assigns them; parameters assigned
    // to no input or group add nothing. Subscriptions stay.
    virtual void rebuildFromProfile(const LiveControlProfile &profile);
    // The code sets and rotation marks.
    virtual void clearControls();
    // Every subscription.
    virtual void clearSubscriptions();
    // Both, as when the project is closed.
    virtual void clear();

    // True when any group of the bitset (bit g for group g) has an X, Y or rotation offset
    // assigned.
    virtual bool isAnyGroupPositionControlled(const Bitvector &groupIds) const;
    // True when the group has an X, Y or rotation offset assigned.
    virtual bool isGroupPositionControlled(quint32 groupId) const;
    // Whether the global set holds an operation on the active area (codes 10 to 13).
    virtual bool isActiveAreaControlled() const;

    // Replaces the owner's callback for the value number, or appends it; a number at or above
    // ValueCount, a null owner or an empty callback is ignored.
    void subscribe(const void *owner, quint32 valueNumber, ValueCallback callback);
    // Every callback of the owner, on every number; the others keep their order.
    void unsubscribe(const void *owner);
    // The committed changes of the control array (other arrays are ignored).
    void handleValuesChanged(const Archive::ArrayChangeSignal &change);
    // One value object's change from previous to value, as handleValuesChanged takes it.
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

    quint32 m_globalControls = 0;
    std::map<quint32, quint32> m_controls;
    std::map<VideoInputKey, quint32> m_inputControls;
    Bitvector m_rotationControlledGroups;

    struct Subscription
    {
        const void *owner;
        ValueCallback callback;
    };
    std::vector<std::vector<Subscription>> m_subscriptions;
};
