/*
 * Compares the hidden marker settings and converts them to and from the archive stream. Reading
 * follows the stream's version through several older layouts, while writing produces just the
 * newest one. Nested controls and gains travel as value blocks of their own, which come back to
 * the small stream operators here. Fields that an old stream lacks keep the value the target
 * object already had, so a caller who wants defaults must pass a fresh object.
 */
#include "zentavo_objects/HiddenMarkerParameters.h"

#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// The smallest control block and colour-gain block of a binary stream: a type code and the fields.
constexpr uint64_t MinimumControlBlockBytes = 2 + 1 + 8 + 4 + 2;
constexpr uint64_t MinimumColourGainBlockBytes = 2 + 4;

// Reads an array block of count-prefixed blocks: element i (below the array's size) is read by
// readInto(i), the elements beyond are read into scratch values and dropped.
template<class ReadInto, class ReadDropped>
void readCountedArray(InStream &in, uint64_t minimumBytesEach, ReadInto readInto, ReadDropped readDropped)
{
    in.beginType(Archive::TypeCode::Array);
    quint32 count = 0;
    in >> count;
    // The size passed is a lower bound for one element. For controls it is 17 bytes, which leaves
    // out the 4 bytes of markerSize because older streams do not have them.
    in.checkCount(count, minimumBytesEach);
    // Surplus elements still have to be consumed so that the stream stands at the end of the block
    // for endType. With fewer elements than ColourCount, the remaining entries are not touched.
    for (quint32 i = 0; i < count; ++i) {
        if (i < quint32(HiddenMarkerParameters::ColourCount))
            readInto(int(i));
        else
            readDropped();
    }
    in.endType(Archive::TypeCode::Array);
}

// A control block read into a fresh default control, which then replaces the entry.
template<class Controls> void readControlsBlock(InStream &in, Controls &entry)
{
    // Starting from defaults matters for old streams: without a stored markerSize the entry gets
    // 100, not the size it held before. If reading throws, the entry stays unchanged.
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

// Always includes markerSize, so the output matches read only for versions above
// LastVersionWithoutMarkerSize.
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

// Goes through the virtual read, so a subclass that overrides it is also served when passed as a
// CommonControls reference.
InStream &operator>>(InStream &in, HiddenMarkerParameters::CommonControls &controls)
{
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

// The fields come in the order in which the format grew, so each early return ends an older
// layout. A new field belongs at the end, behind its own version test, with a matching line in
// operator<<.
InStream &operator>>(InStream &in, HiddenMarkerParameters &parameters)
{
    using Parameters = HiddenMarkerParameters;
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
        // The old layout has no element count: it holds exactly as many control blocks as
        // starTracker has entries.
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
            // The member holds plain integers, but the stream wraps each one in a ColourGain
            // block, so it is unwrapped here.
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
    if (version >= Parameters::FirstVersionWithClosedShutterFlag)
        in >> parameters.closedShutterMarkers;
    return in;
}

OutStream &operator<<(OutStream &out, const HiddenMarkerParameters &parameters)
{
    out << parameters.controlsEnabled << parameters.outputFrames << parameters.backgroundGain
        << parameters.blackoutHidesMarkers;
    // Writes the counted form, with the count fixed at ColourCount; the loop must therefore supply
    // exactly that many blocks.
    out.beginType(Archive::TypeCode::Array, true);
    out << quint32(HiddenMarkerParameters::ColourCount);
    for (const HiddenMarkerParameters::StarTrackerColourControls &controls : parameters.starTracker)
        writeValueBlock(out, controls);
    out.endType(Archive::TypeCode::Array);

    writeEnum8(out, parameters.markersMode);
    // One byte, which the reader takes back with readEnum8.
    out << quint8(parameters.scalingMode);
    out << parameters.imageFile.name << parameters.imageFile.data;
    out.beginType(Archive::TypeCode::Array, true);
    out << quint32(HiddenMarkerParameters::ColourCount);
    for (qint32 gain : parameters.customMarkerColourGain)
        writeValueBlock(out, HiddenMarkerParameters::ColourGain{gain});
    out.endType(Archive::TypeCode::Array);

    writeValueBlock(out, parameters.redSpy);
    out << parameters.closedShutterMarkers;
    return out;
}
