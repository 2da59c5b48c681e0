#pragma once
// The live value of one live-control parameter ("control" array 5, object id = parameter index):
// the parameter's code and target (LiveControlTarget; 3 before assignment), the video input or
// group it acts on, and the last value decoded from DMX (+infinity until one came in). Written
// by the engine; main thread for edits, as the copy of an open transaction.

#include "zentavo_objects/VideoInputKey.h"

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <limits>

class LiveControlProfile;

class LiveControlValue : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 111; }

    LiveControlValue() = default;
    LiveControlValue(const LiveControlValue &) = default;
    LiveControlValue &operator=(const LiveControlValue &) = default;

    // No base block at any version.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // Takes code and target of the profile's parameter at index; a video-input parameter takes
    // its input, a group parameter its group (the other field stays), any other target clears
    // both. The value is forgotten. An index out of range reads as a parameter of no target.
    void assignFromProfile(const LiveControlProfile &profile, int index);

    quint8 code = 31;
    quint8 target = 3;
    VideoInputKey videoInputKey;
    quint32 group = 0xFFFFFFFF;
    double value = std::numeric_limits<double>::infinity();
};
