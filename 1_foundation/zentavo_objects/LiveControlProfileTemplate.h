#pragma once
// A live-control profile template: its name and its parameters in channel order. The parameters
// occupy consecutive DMX channels, one for an 8-bit parameter and two for a 16-bit one. The
// project's profile holds its own copy; the template library holds the others. A plain value,
// streamed inline by its holder (it has no block of its own in the current form).

#include "zentavo_objects/LiveControlDef.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <vector>

struct LiveControlProfileTemplate
{
    static constexpr uint32_t staticTypeId() { return 120; }
    uint32_t typeId() const { return staticTypeId(); }

    // The channels of one received DMX frame.
    static constexpr int ChannelFrameSize = 512;
    // Streams up to this version hold templates whose name and parameters are dropped on reading.
    static constexpr uint16_t LastVersionWithoutTemplate = 33;

    int parameterCount() const { return int(parameters.size()); }
    // The channels of all parameters, computed once and then taken from channelCountCache.
    int channelCount();
    // The channels before the parameter at index (the total for index == parameterCount()).
    int channelOffset(int index) const;
    // The parameter at index; a default parameter (code 31, no target) for an index out of range.
    const LiveControlDef &parameter(int index) const;
    // The set of the listed parameters' codes: bit n for code n (codes 0 to 30); indices out of
    // range and the code 31 (none) add nothing.
    quint32 parameterCodeSet(const std::vector<int> &indices) const;
    // Appends a parameter and forgets the computed channel count.
    void addParameter(const LiveControlDef &parameter);
    // True when, starting at the channel startAddress (0-based), every parameter begins inside
    // the frame. A 16-bit parameter that begins on the last channel is read from that channel
    // alone, so it fits.
    bool fitsChannelFrame(quint16 startAddress) const;

    QString name;
    std::vector<LiveControlDef> parameters;
    // -1 until channelCount computes it; not streamed.
    qint32 channelCountCache = -1;
};

// string name; vector block of the parameters, each in a block of code 121. Reading replaces the
// parameters, forgets the channel count, and drops name and parameters of streams up to version 33.
InStream &operator>>(InStream &in, LiveControlProfileTemplate &profileTemplate);
OutStream &operator<<(OutStream &out, const LiveControlProfileTemplate &profileTemplate);
