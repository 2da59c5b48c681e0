/*
 * Streams the project-wide settings and keeps two of them in packed form: the redundant loops as
 * one bit per loop, and the blackout fade as tenths of a second in a byte. Reading and writing
 * must keep the same field order, with the freeze frame in a block of its own.
 */
#include "zentavo_objects/ProjectProperties.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <algorithm>
#include <cmath>

void ProjectProperties::read(InStream &in)
{
    quint8 behaviour = 0;
    in >> testPattern >> buttonsEnabled >> behaviour;
    freezeButtonBehaviour = FreezeButtonBehaviour(behaviour);
    // Cleared first, so a stream without the block or with its flag unset leaves no earlier frame
    // behind.
    freezeButtonFrame.reset();
    if (in.version() >= FirstVersionWithFreezeFrame) {
        in.beginType(Archive::TypeCode::Optional);
        bool engaged = false;
        in >> engaged;
        if (engaged) {
            quint32 frame = 0;
            in >> frame;
            freezeButtonFrame = frame;
        }
        in.endType(Archive::TypeCode::Optional);
    }
    in >> redundantNetworkLoops >> blackoutFadeTime;
}

void ProjectProperties::write(OutStream &out) const
{
    out << testPattern << buttonsEnabled << quint8(freezeButtonBehaviour);
    out.beginType(Archive::TypeCode::Optional, true);
    out << freezeButtonFrame.has_value();
    if (freezeButtonFrame)
        out << *freezeButtonFrame;
    out.endType(Archive::TypeCode::Optional);
    out << redundantNetworkLoops << blackoutFadeTime;
}

std::unique_ptr<Archive::ObjectBase> ProjectProperties::clone() const
{
    return copyWithoutId(*this);
}

bool ProjectProperties::isLoopRedundant(int loop) const
{
    // The range is tested before the shift, since shifting by a negative count is undefined. A
    // mask of 5 means loops 0 and 2 are redundant.
    return loop >= 0 && loop < LoopCount && (redundantNetworkLoops >> loop) & 1u;
}

void ProjectProperties::setLoopRedundant(int loop, bool redundant)
{
    if (loop < 0 || loop >= LoopCount)
        return;
    const quint32 bit = quint32(1) << loop;
    redundantNetworkLoops = redundant ? redundantNetworkLoops | bit : redundantNetworkLoops & ~bit;
}

void ProjectProperties::setBlackoutFadeSeconds(double seconds)
{
    // std::round rounds halves away from zero; NaN counts as no fade.
    const double tenths = std::isnan(seconds) ? 0.0 : std::round(seconds * 10.0);
    // Clamping comes before the cast because a value outside the byte's range would not convert
    // properly: 1.25 s is stored as 13, and 30 s as 255.
    blackoutFadeTime = quint8(std::clamp(tenths, 0.0, 255.0));
}
