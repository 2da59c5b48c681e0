/*
 * Lays parameters out on consecutive channels by summing their widths, and streams them as a name
 * and a counted list. The offset sum serves both the cached total and the frame check. The cache
 * is reset when a parameter is added or the template is read; code that edits the public list
 * directly must set it to -1 itself.
 */
#include "zentavo_objects/LiveControlProfileTemplate.h"

#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <algorithm>

namespace {

// The smallest parameter block: the fields of the oldest layout (code, width, minimum, maximum,
// instance).
constexpr uint64_t MinimumTemplateParameterBytes =
    Archive::minimumBytes<Archive::TypeBlock, quint8, quint8, qint16, qint16, quint8>();

} // namespace

int LiveControlProfileTemplate::channelCount()
{
    if (channelCountCache == -1)
        channelCountCache = channelOffset(parameterCount());
    return channelCountCache;
}

int LiveControlProfileTemplate::channelOffset(int index) const
{
    // Clamping makes a negative index give 0 and one past the end give the total. For widths 8, 16
    // and 8, index 2 gives 1 + 2 = 3.
    const int end = std::clamp(index, 0, parameterCount());
    int channels = 0;
    for (int i = 0; i < end; ++i)
        channels += parameters[size_t(i)].channelCount();
    return channels;
}

const LiveControlDef &LiveControlProfileTemplate::parameter(int index) const
{
    // Callers get a reference, so the fallback has to outlive the call.
    static const LiveControlDef none;
    if (index < 0 || index >= parameterCount())
        return none;
    return parameters[size_t(index)];
}

quint32 LiveControlProfileTemplate::parameterCodeSet(const std::vector<int> &indices) const
{
    quint32 set = 0;
    for (int index : indices) {
        const quint8 code = parameter(index).code;
        // The limit keeps the shift within 32 bits, since a streamed code can be as high as 255.
        // Codes 0 and 4 give 0x11.
        if (code < 31)
            set |= quint32(1) << code;
    }
    return set;
}

void LiveControlProfileTemplate::addParameter(const LiveControlDef &parameter)
{
    parameters.push_back(parameter);
    channelCountCache = -1;
}

bool LiveControlProfileTemplate::fitsChannelFrame(quint16 startAddress) const
{
    if (startAddress >= ChannelFrameSize)
        return false;
    // Only the last parameter's first channel matters, as offsets ascend. With widths 8 and 16,
    // start 510 gives 511 and fits; start 511 gives 512 and does not.
    return parameters.empty() || startAddress + channelOffset(parameterCount() - 1) < ChannelFrameSize;
}

InStream &operator>>(InStream &in, LiveControlProfileTemplate &profileTemplate)
{
    in >> profileTemplate.name;
    profileTemplate.parameters.clear();
    profileTemplate.channelCountCache = -1;
    Archive::readCountedBlock(in, Archive::TypeCode::Vector, MinimumTemplateParameterBytes, [&] {
        // A fresh object per entry gives fields missing from old streams their defaults, not the
        // previous entry's values.
        LiveControlDef parameter;
        readValueBlock(in, parameter);
        profileTemplate.parameters.push_back(parameter);
    });
    // The entries are read before being dropped so that the stream stands at the holder's next
    // field.
    if (in.version() <= LiveControlProfileTemplate::LastVersionWithoutTemplate) {
        profileTemplate.name.clear();
        profileTemplate.parameters.clear();
    }
    return in;
}

OutStream &operator<<(OutStream &out, const LiveControlProfileTemplate &profileTemplate)
{
    out << profileTemplate.name;
    Archive::writeCountedBlock(out, Archive::TypeCode::Vector, profileTemplate.parameters,
                               [&](const LiveControlDef &parameter) { writeValueBlock(out, parameter); });
    return out;
}
