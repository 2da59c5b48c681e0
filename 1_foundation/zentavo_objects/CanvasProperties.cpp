/*
 * Reads the canvas settings from every stream layout the version tests cover and writes only the
 * newest one. Older layouts lack fields, hold them in another form or place them elsewhere, so
 * read() converts them on the way in. A background image found in an old stream has no field here
 * and is passed on through legacyCanvasBackgroundImage().
 */
#include "zentavo_objects/CanvasProperties.h"

#include "zentavo_objects/CanvasBackground.h"
#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/LegacyHandOver.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QSizeF>

namespace {

// Stream versions at which the canvas layout changed.
constexpr uint16_t FirstDoublePitchVersion = 36;
constexpr uint16_t FirstEditsFlagVersion = 38;
constexpr uint16_t FirstOldSizeVersion = 60;
constexpr uint16_t FirstBackgroundVisibleVersion = 124;
constexpr uint16_t FirstBackgroundFieldsVersion = 126;
constexpr uint16_t FirstGroupNamesVersion = 163;
// Up to this version the stored interpolation flag meant the opposite.
constexpr uint16_t LastInvertedInterpolationVersion = 250;
constexpr uint16_t FirstOldCustomFlagVersion = 282;
constexpr uint16_t FirstCapacityVersion = 302;
constexpr uint16_t FirstHdrVersion = 320;

} // namespace

void CanvasProperties::read(InStream &in)
{
    const uint16_t version = in.version();
    readBaseBlock(in);
    if (version >= FirstCapacityVersion)
        readValueBlock(in, capacity);

    if (version >= FirstDoublePitchVersion) {
        in >> pixelPitch;
    } else {
        // The oldest streams hold a pitch for each direction and only the width is kept: 2.5 by
        // 3.0 becomes 2.5.
        QSizeF pitch;
        in >> pitch;
        pixelPitch = pitch.width();
    }
    in >> interpolated;
    // A stored true becomes false at version 250 but stays true at 251.
    if (version <= LastInvertedInterpolationVersion)
        interpolated = !interpolated;
    unit = readEnum8<CanvasUnit>(in);
    if (version >= FirstHdrVersion)
        in >> hdrEnabled;

    quint32 rgba = 0;
    in >> rgba >> gridSpacing;
    gridColour.setRgba(rgba);

    if (version >= FirstBackgroundFieldsVersion) {
        in >> backgroundScale >> backgroundPosition;
    } else {
        CanvasBackground background;
        // The nested object stands in a type block of its own, which must be opened and closed
        // around its read() to keep the stream position right.
        in.beginType(CanvasBackground::staticTypeId());
        background.read(in);
        in.endType(CanvasBackground::staticTypeId());
        backgroundScale = background.scale;
        backgroundPosition = background.position;
        legacyCanvasBackgroundImage() = background.image;
    }
    if (version >= FirstEditsFlagVersion)
        in >> editsEnabled;

    // At version 200, for example, the size is read but no custom flag, so the resolution counts
    // as a default.
    if (version < FirstCapacityVersion) {
        // Older streams held the canvas size here, and no frame rate.
        QSize size(1920, 1080);
        bool custom = false;
        if (version >= FirstOldSizeVersion)
            in >> size;
        if (version >= FirstOldCustomFlagVersion)
            in >> custom;
        if (custom) {
            capacity.setResolution(size);
        } else {
            // Assigned directly because setResolution() would mark the size as custom.
            capacity.resolution = size;
            capacity.customResolution = false;
        }
        capacity.ultraLowLatency = false;
        // Such streams end here, so both visibility flags keep the values the object already had.
        if (version < FirstBackgroundVisibleVersion)
            return;
    }
    in >> backgroundVisible;
    if (version >= FirstGroupNamesVersion)
        in >> groupNamesVisible;
}

// Has no version tests, so its field order must match the path that read() takes for the newest
// version.
void CanvasProperties::write(OutStream &out) const
{
    writeValueBlock(out, capacity);
    out << pixelPitch << interpolated;
    writeEnum8(out, unit);
    out << hdrEnabled << quint32(gridColour.rgba()) << gridSpacing << backgroundScale << backgroundPosition;
    // Not the declared order.
    out << editsEnabled << backgroundVisible << groupNamesVisible;
}

std::unique_ptr<Archive::ObjectBase> CanvasProperties::clone() const
{
    return copyWithoutId(*this);
}
