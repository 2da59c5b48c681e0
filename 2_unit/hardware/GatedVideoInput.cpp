/*
 * Turns raw input registers into frame heights, HDMI and HDR signalling and the SDI payload
 * identifier. The free functions decode plain values without touching the device, and the class
 * methods feed them live readings. For SDI, vpidFields checks lock and validity, fetches four
 * bytes through vpidByte and hands them to decodeVpid; vpidSupported then judges the result.
 * vpidByte writes a selector before it reads, so these const methods still change device state.
 */
#include "hardware/GatedVideoInput.h"

namespace Nerin {

namespace {

constexpr unsigned gviSdiStatusRegister = 0;
constexpr unsigned gviVpidSelectRegister = 2;
constexpr unsigned gviVpidDataRegister = 3;
constexpr uint32_t gviSdiLocked = 1u << 0;
constexpr uint32_t gviSelectBits = 7u << 29;

constexpr unsigned gviInfoFrameRegister = 3;
constexpr uint32_t gviInfoFrameChanged = 1u << 31;
// One word packs five fields: 0x2134 reads as colour encoding 1, depth code 3, pixel encoding 1,
// extended colorimetry 0 and colorimetry 1.
constexpr unsigned gviSignallingRegister = 7;

// Payload codes whose byte 2 tells the picture's scan apart from the transport's.
constexpr uint8_t gviPayload1080Dual = 0x8A;
constexpr uint8_t gviPayload1080Level = 0x84;

} // namespace

bool VpidFields::operator==(const VpidFields &other) const
{
    // A field added to VpidFields needs a term here, or a change in it goes unnoticed.
    return payloadCode == other.payloadCode && progressiveTransport == other.progressiveTransport &&
        progressivePicture == other.progressivePicture && pictureRateCode == other.pictureRateCode &&
        samplingStructure == other.samplingStructure && colorimetry == other.colorimetry &&
        bitDepthCode == other.bitDepthCode && byte4Bits3To4 == other.byte4Bits3To4;
}

bool isVpidValid(uint32_t vpidStatus, uint8_t payloadCode)
{
    // The mask keeps bits 0 and 2, so 1 passes while 5, present but with an error, does not.
    return (vpidStatus & 5) == 1 && payloadCode != 0;
}

VpidFields decodeVpid(bool available, const std::array<uint8_t, 4> &bytes)
{
    // The defaults of 255 cannot come from decoded bytes, whose fields are masked to a few bits;
    // colorimetry 3 can.
    VpidFields fields;
    if (!available)
        return fields;
    fields.payloadCode = bytes[0];
    fields.progressiveTransport = bytes[1] & 0x80;
    fields.progressivePicture = bytes[1] & 0x40;
    fields.pictureRateCode = bytes[1] & 0x0F;
    fields.samplingStructure = bytes[2] & 0x0F;
    fields.colorimetry = (bytes[2] >> 4) & 3;
    fields.bitDepthCode = bytes[3] & 7;
    fields.byte4Bits3To4 = (bytes[3] >> 3) & 3;
    return fields;
}

bool sdiInterlaced(bool locked, bool vpidValid, const VpidFields &fields, bool receiverInterlaced)
{
    if (!locked)
        return false;
    if (!vpidValid)
        return receiverInterlaced;
    // For these payload codes, or a progressive transport, the picture bit decides. With 0x8A, an
    // interlaced transport carrying a progressive picture counts as progressive; with other codes
    // the same bits count as interlaced.
    if (fields.payloadCode == gviPayload1080Dual || fields.payloadCode == gviPayload1080Level ||
        fields.progressiveTransport)
        return !fields.progressivePicture;
    return true;
}

bool vpidSupported(bool vpidValid, bool interlaced, const VpidFields &fields)
{
    return vpidValid && !interlaced && fields.samplingStructure == 0 && fields.bitDepthCode == 1 &&
        fields.pictureRateCode != 255;
}

uint32_t GatedVideoInput::activeHeight() const
{
    uint32_t lines = activeLinesField0();
    if (isInterlaced())
        lines += activeLinesField1();
    // Two fields of 540 lines add up to 1080, which split-frame mode halves to 540. totalHeight is
    // not halved.
    if (splitFrameMode())
        lines = (lines & 0xFFFF) / 2;
    return lines;
}

uint32_t GatedVideoInput::totalHeight() const
{
    uint32_t lines = totalLinesField0();
    if (isInterlaced())
        lines += totalLinesField1();
    return lines;
}

uint8_t GatedVideoInput::hdmiColourEncoding() const
{
    return (readRegister(gviSignallingRegister) >> 2) & 3;
}

uint8_t GatedVideoInput::hdmiColourDepthCode() const
{
    return (readRegister(gviSignallingRegister) >> 4) & 0xF;
}

uint8_t GatedVideoInput::hdmiPixelEncoding() const
{
    return (readRegister(gviSignallingRegister) >> 8) & 3;
}

uint8_t GatedVideoInput::hdmiExtendedColorimetry() const
{
    return (readRegister(gviSignallingRegister) >> 10) & 7;
}

uint8_t GatedVideoInput::hdmiColorimetry() const
{
    return (readRegister(gviSignallingRegister) >> 13) & 3;
}

bool GatedVideoInput::takeInfoFrameChanged() const
{
    const bool changed = readRegister(gviInfoFrameRegister) & gviInfoFrameChanged;
    // Writing the bit back as 1 clears the latch, so the read has to come first.
    writeRegister(gviInfoFrameRegister, gviInfoFrameChanged);
    return changed;
}

uint8_t GatedVideoInput::hdrEotf() const
{
    return readRegister(8) & 7;
}

GatedVideoInput::Chromaticity GatedVideoInput::hdrPrimary(unsigned n) const
{
    if (n > 2)
        return {};
    // Primaries 0 to 2 sit in registers 9 to 11, x in the upper half and y in the lower:
    // 0x12345678 gives x 0x1234 and y 0x5678.
    const uint32_t word = readRegister(9 + n);
    return {uint16_t(word >> 16), uint16_t(word)};
}

GatedVideoInput::Chromaticity GatedVideoInput::hdrWhitePoint() const
{
    const uint32_t word = readRegister(12);
    return {uint16_t(word >> 16), uint16_t(word)};
}

uint16_t GatedVideoInput::hdrMinLuminance() const
{
    return uint16_t(readRegister(13) >> 16);
}

uint16_t GatedVideoInput::hdrMaxLuminance() const
{
    return uint16_t(readRegister(13));
}

uint16_t GatedVideoInput::hdrMaxContentLightLevel() const
{
    return uint16_t(readRegister(14) >> 16);
}

uint16_t GatedVideoInput::hdrMaxFrameAverageLightLevel() const
{
    return uint16_t(readRegister(14));
}

uint8_t GatedVideoInput::sdiStandardCode() const
{
    const uint32_t status = readRegister(gviSdiStatusRegister);
    // The code has 7 bits and ends at 127, so 255 cannot be mistaken for one. Status 0x29 is
    // locked with code 5.
    return status & gviSdiLocked ? (status >> 3) & 0x7F : 255;
}

uint8_t GatedVideoInput::vpidByte(unsigned byte, unsigned link) const
{
    uint32_t select = 0;
    uint32_t data = 0;
    // The terms run left to right: arguments checked, selector read, selector written, data read.
    // Only bits 29 to 31 change, to the byte number less one, so byte 3 selects 2.
    if (byte < 1 || byte > 4 || link > 1 || !readRegister(gviVpidSelectRegister, select) ||
        !writeRegister(gviVpidSelectRegister, (select & ~gviSelectBits) | (byte - 1) << 29) ||
        !readRegister(gviVpidDataRegister, data))
        return 0;
    return uint8_t(data >> (8 * link));
}

bool GatedVideoInput::isVpidValid() const
{
    // The namespace prefix is needed because the member of the same name hides the free function.
    return Nerin::isVpidValid(readRegister(gviVpidSelectRegister), vpidByte(1, 0));
}

VpidFields GatedVideoInput::vpidFields() const
{
    if (!isLocked() || !isVpidValid())
        return decodeVpid(false, {});
    return decodeVpid(true, {vpidByte(1, 0), vpidByte(2, 0), vpidByte(3, 0), vpidByte(4, 0)});
}

bool GatedVideoInput::isVpidSupported() const
{
    // An unlocked input needs no test of its own, since vpidFields then reports sampling structure
    // 255.
    return vpidSupported(isVpidValid(), isInterlaced(), vpidFields());
}

} // namespace Nerin
