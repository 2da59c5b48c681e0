/*
 * Compares and streams the choices of the new-project form, where reader and writer must name the
 * fields in the same order, with the canvas capacity as a nested block between the file path and
 * the flags.
 */
#include "zentavo_objects/NewProjectData.h"

#include "zentavo_objects/ValueStreams.h"

#include <tuple>

bool NewProjectData::operator==(const NewProjectData &other) const
{
    // The tuples hold references, so no string is copied. A field left out here would let two
    // different choices compare equal.
    return std::tie(processorModel, filePath, canvasCapacity, lowLatency, seamBrightnessCorrection,
                    moduleColourCorrection, hdr, redundantNetworkLoops, failoverDefaultState) ==
        std::tie(other.processorModel, other.filePath, other.canvasCapacity, other.lowLatency,
                 other.seamBrightnessCorrection, other.moduleColourCorrection, other.hdr, other.redundantNetworkLoops,
                 other.failoverDefaultState);
}

InStream &operator>>(InStream &in, NewProjectData &data)
{
    in >> data.processorModel >> data.filePath;
    readValueBlock(in, data.canvasCapacity);
    return in >> data.lowLatency >> data.seamBrightnessCorrection >> data.moduleColourCorrection >> data.hdr >>
        data.redundantNetworkLoops >> data.failoverDefaultState;
}

OutStream &operator<<(OutStream &out, const NewProjectData &data)
{
    out << data.processorModel << data.filePath;
    writeValueBlock(out, data.canvasCapacity);
    return out << data.lowLatency << data.seamBrightnessCorrection << data.moduleColourCorrection << data.hdr
               << data.redundantNetworkLoops << data.failoverDefaultState;
}
