/*
 * Holds one parameter's live value and fills its addressing from a profile, whose parameter and
 * assignment lists share one index.
 */
#include "zentavo_objects/LiveControlValue.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/LiveControlCodes.h"
#include "zentavo_objects/LiveControlProfile.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

void LiveControlValue::read(InStream &in)
{
    in >> code >> target >> videoInputKey >> group >> value;
}

void LiveControlValue::write(OutStream &out) const
{
    out << code << target << videoInputKey << group << value;
}

std::unique_ptr<Archive::ObjectBase> LiveControlValue::clone() const
{
    return copyWithoutId(*this);
}

void LiveControlValue::assignFromProfile(const LiveControlProfile &profile, int index)
{
    const LiveControlDef &parameter = profile.parameter(index);
    code = parameter.code;
    target = parameter.target;
    // An index out of range yields the default parameter with target 255, which takes the last
    // branch and clears both assignments.
    if (target == quint8(LiveControlTarget::VideoInput)) {
        videoInputKey = profile.channelVideoInput(index);
    } else if (target == quint8(LiveControlTarget::Group)) {
        group = profile.channelGroup(index);
    } else {
        videoInputKey = VideoInputKey();
        group = LiveControlProfile::NoGroup;
    }
    // Infinity marks that nothing has been decoded yet, so a value from the previous parameter
    // cannot pass as current.
    value = std::numeric_limits<double>::infinity();
}
