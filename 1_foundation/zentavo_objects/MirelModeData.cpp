/*
 * Streams the saved adjustment settings so that older streams still load: reading sets the
 * defaults first, then takes the field groups in order of the version that brought them and stops
 * at the first group the stream is too old for.
 */
#include "zentavo_objects/MirelModeData.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace {

// The first stream versions that hold each group of fields.
constexpr uint16_t FirstVersionWithCorrectionFlags = 100;
constexpr uint16_t FirstVersionWithHideAdjustments = 123;
constexpr uint16_t FirstVersionWithFineControls = 141;
constexpr uint16_t FirstVersionWithSelectionMask = 167;

} // namespace

void MirelModeData::read(InStream &in)
{
    const uint16_t version = in.version();
    // Fields the stream does not hold take their defaults, whatever the object held before.
    seamCorrectionEnabled = true;
    moduleCmsEnabled = true;
    hideAdjustments = true;
    fineControls = false;
    selectionMask = AllSeams;
    readBaseBlock(in);
    if (version < FirstVersionWithCorrectionFlags)
        return;
    in >> seamCorrectionEnabled >> moduleCmsEnabled;
    if (version < FirstVersionWithHideAdjustments)
        return;
    in >> hideAdjustments;
    // A stream of version 130, for example, ends here with fineControls off and the mask at 0x3C.
    if (version < FirstVersionWithFineControls)
        return;
    in >> fineControls;
    if (version < FirstVersionWithSelectionMask)
        return;
    // The stream holds the mask as 16 bits, so reading straight into the 32-bit member would not
    // match what write puts out.
    qint16 mask = 0;
    in >> mask;
    selectionMask = mask;
}

void MirelModeData::write(OutStream &out) const
{
    out << seamCorrectionEnabled << moduleCmsEnabled << hideAdjustments << fineControls << qint16(selectionMask);
}

std::unique_ptr<Archive::ObjectBase> MirelModeData::clone() const
{
    return copyWithoutId(*this);
}
