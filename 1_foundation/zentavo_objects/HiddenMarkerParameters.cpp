/*
 * Reads and writes hidden marker settings: the reader accepts the older layouts, the writer
 * produces only the newest. A whole set holds arrays of control and gain blocks, and the content
 * of each control block passes through CommonControls::read or write. Where a stream lacks a field
 * of the set itself, the reader leaves the target's value alone, so a caller who wants defaults
 * there must pass a fresh object. A field added to the writer needs the same place in the reader,
 * behind a version test.
 */
#include "zentavo_objects/HiddenMarkerParameters.h"

#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// The smallest control block (enabled, tracker distance, marker gain and seed; old streams have no
// marker size) and colour-gain block.
constexpr uint64_t MinimumControlBlockBytes =
    Archive::minimumBytes<Archive::TypeBlock, bool, double, qint32, quint16>();
constexpr uint64_t MinimumColourGainBlockBytes = Archive::minimumBytes<Archive::TypeBlock, qint32>();

// Reads an array block of count-prefixed blocks: element i (below the array's size) is read by
// readInto(i), the elements beyond are read into scratch values and dropped.
template<class ReadInto, class ReadDropped>
void readCountedArray(InStream &in, uint64_t minimumBytesEach, ReadInto readInto, ReadDropped readDropped)
{
    // With five stored elements, 0 to 2 go to readInto and 3 and 4 to readDropped. The surplus
    // still has to be read, or the stream would be left standing inside the array.
    Archive::readCountedBlock(in, Archive::TypeCode::Array, minimumBytesEach, [&](uint32_t index) {
        if (index < uint32_t(HiddenMarkerParameters::ColourCount))
            readInto(int(index));
        else
            readDropped();
    });
}

// A control block read into a fresh default control, which then replaces the entry.
template<class Controls> void readControlsBlock(InStream &in, Controls &entry)
{
    // Starting from defaults matters for old streams: at version 381 the block has no marker size,
    // so the entry gets 100 and not the size it held before. The entry changes only after the
    // whole block has been read.
    Controls fresh;
    readValueBlock(in, fresh);
    entry = fresh;
}

} // namespace

HiddenMarkerParameters::CommonControls::~CommonControls() = default;

void HiddenMarkerParameters::CommonControls::read(InStream &in)
{
    in >> enabled >> trackerDistance;
    if (in.version() > LastVersionWithoutMarkerSize)
        in >> markerSize;
    in >> markerGain >> markerSeed;
}

void HiddenMarkerParameters::CommonControls::write(OutStream &out) const
{
    out << enabled << trackerDistance << markerSize << markerGain << markerSeed;
}

uint32_t HiddenMarkerParameters::CommonControls::typeId() const
{
    return staticTypeId();
}

bool HiddenMarkerParameters::CommonControls::operator==(const CommonControls &other) const
{
    return enabled == other.enabled && trackerDistance == other.trackerDistance && markerSize == other.markerSize &&
        markerGain == other.markerGain && markerSeed == other.markerSeed;
}

bool HiddenMarkerParameters::operator==(const HiddenMarkerParameters &other) const
{
    return markersMode == other.markersMode && scalingMode == other.scalingMode && imageFile == other.imageFile &&
        controlsEnabled == other.controlsEnabled && outputFrames == other.outputFrames &&
        backgroundGain == other.backgroundGain && blackoutHidesMarkers == other.blackoutHidesMarkers &&
        closedShutterMarkers == other.closedShutterMarkers && redSpy == other.redSpy &&
        starTracker == other.starTracker && customMarkerColourGain == other.customMarkerColourGain;
}

InStream &operator>>(InStream &in, HiddenMarkerParameters::CommonControls &controls)
{
    // Goes through the virtual read, so an override in a subclass would also take effect through a
    // base reference.
    controls.read(in);
    return in;
}

OutStream &operator<<(OutStream &out, const HiddenMarkerParameters::CommonControls &controls)
{
    controls.write(out);
    return out;
}

InStream &operator>>(InStream &in, HiddenMarkerParameters::ColourGain &gain)
{
    return in >> gain.gain;
}

OutStream &operator<<(OutStream &out, const HiddenMarkerParameters::ColourGain &gain)
{
    return out << gain.gain;
}

InStream &operator>>(InStream &in, HiddenMarkerParameters &parameters)
{
    using Parameters = HiddenMarkerParameters;
    // A stream at version 425, for example, has the counted control array (above 403) and the
    // custom image (above 420), but ends before the RedSpy controls (from 432).
    const uint16_t version = in.version();
    in >> parameters.controlsEnabled >> parameters.outputFrames >> parameters.backgroundGain;
    if (version > Parameters::LastVersionWithoutBlackoutFlag)
        in >> parameters.blackoutHidesMarkers;

    if (version > Parameters::LastVersionWithFixedControlArray) {
        readCountedArray(
            in, MinimumControlBlockBytes, [&](int i) { readControlsBlock(in, parameters.starTracker[size_t(i)]); },
            [&] {
                Parameters::StarTrackerColourControls dropped;
                readValueBlock(in, dropped);
            });
    } else {
        // The older layout carries no element count: exactly three control blocks stand between
        // beginType and endType, which take the same code.
        in.beginType(ValueStreams::OldFixedArrayCode);
        for (Parameters::StarTrackerColourControls &controls : parameters.starTracker)
            readControlsBlock(in, controls);
        in.endType(ValueStreams::OldFixedArrayCode);
    }
    if (version <= Parameters::LastVersionWithoutCustomImage)
        return in;

    parameters.markersMode = readEnum8<HiddenMarker::MarkersMode>(in);
    parameters.scalingMode = readEnum8<Vortan::ScaleMode>(in);
    in >> parameters.imageFile.name >> parameters.imageFile.data;
    readCountedArray(
        in, MinimumColourGainBlockBytes,
        [&](int i) {
            // The member array holds bare integers while the stream holds blocks, so a ColourGain
            // carries each value across; the writer wraps them the same way.
            Parameters::ColourGain gain;
            readValueBlock(in, gain);
            parameters.customMarkerColourGain[size_t(i)] = gain.gain;
        },
        [&] {
            Parameters::ColourGain dropped;
            readValueBlock(in, dropped);
        });
    if (version < Parameters::FirstVersionWithRedSpy)
        return in;

    readControlsBlock(in, parameters.redSpy);
    // Versions 432 to 445 have the RedSpy controls without this flag, which then keeps its value.
    if (version >= Parameters::FirstVersionWithClosedShutterFlag)
        in >> parameters.closedShutterMarkers;
    return in;
}

// Consults no version, so the fields the reader treats as optional are written every time, in the
// order in which it takes them.
OutStream &operator<<(OutStream &out, const HiddenMarkerParameters &parameters)
{
    out << parameters.controlsEnabled << parameters.outputFrames << parameters.backgroundGain
        << parameters.blackoutHidesMarkers;
    Archive::writeCountedBlock(
        out, Archive::TypeCode::Array, parameters.starTracker,
        [&](const HiddenMarkerParameters::StarTrackerColourControls &controls) { writeValueBlock(out, controls); });

    writeEnum8(out, parameters.markersMode);
    out << quint8(parameters.scalingMode);
    out << parameters.imageFile.name << parameters.imageFile.data;
    Archive::writeCountedBlock(out, Archive::TypeCode::Array, parameters.customMarkerColourGain,
                               [&](qint32 gain) { writeValueBlock(out, HiddenMarkerParameters::ColourGain{gain}); });

    writeValueBlock(out, parameters.redSpy);
    out << parameters.closedShutterMarkers;
    return out;
}
