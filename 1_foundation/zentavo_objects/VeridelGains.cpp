/*
 * Both operators hand the array to the shared fixed-array helpers, so this type has no loop of its
 * own.
 */
#include "zentavo_objects/VeridelGains.h"

#include "zentavo_objects/FixedArrayBlock.h"

namespace Veridel {

InStream &operator>>(InStream &in, Gains &gains)
{
    readFixedArrayBlock(in, gains.values, "emitter gains");
    return in;
}

OutStream &operator<<(OutStream &out, const Gains &gains)
{
    writeFixedArrayBlock(out, gains.values);
    return out;
}

} // namespace Veridel
