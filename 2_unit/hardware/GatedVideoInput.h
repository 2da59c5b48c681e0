#pragma once
// A gated video input of the FPGA: the block measures the incoming signal (lock, sizes, interlace,
// colour signalling) and forwards frames to the processing path only while software holds its gate
// open. The HDMI and SDI inputs map this interface onto their register windows; readouts are read
// live on every call (one or two device requests each), never cached.
//
// The HDMI signalling and HDR readouts read the HDMI input's map (registers 3, 7 to 14); the VPID
// readouts (SMPTE ST 352 payload identifier) read the SDI input's map (registers 0, 2 and 3). The
// decoding is in the pure functions below.
//
// Threads: the engine thread only; the SDI select-then-read pairs must not be interleaved.

#include "hardware/VideoComponent.h"

#include <array>
#include <cstdint>

namespace Nerin {

// The fields of a VPID, from the four bytes of the first link. Where the VPID is not available
// (input not locked, or no valid VPID) the fields hold the values that say so.
struct VpidFields
{
    uint8_t payloadCode = 0;
    bool progressiveTransport = false;
    bool progressivePicture = false;
    uint8_t pictureRateCode = 255;
    uint8_t samplingStructure = 255;
    uint8_t colorimetry = 3;
    uint8_t bitDepthCode = 255;
    uint8_t byte4Bits3To4 = 255;

    bool operator==(const VpidFields &other) const;
};

// Register 2 of the SDI input: bit 0 VPID present, bit 2 VPID error; the VPID counts only with a
// non-zero payload code.
bool isVpidValid(uint32_t vpidStatus, uint8_t payloadCode);
// bytes 1 to 4 of link 0; available: locked with a valid VPID.
VpidFields decodeVpid(bool available, const std::array<uint8_t, 4> &bytes);
// The SDI interlace decision: the VPID's when it is valid, else the receiver's inference.
bool sdiInterlaced(bool locked, bool vpidValid, const VpidFields &fields, bool receiverInterlaced);
// Progressive 4:2:2 10-bit with a known picture rate: the one format the pipeline handles.
bool vpidSupported(bool vpidValid, bool interlaced, const VpidFields &fields);

class GatedVideoInput : public VideoComponent
{
public:
    struct Chromaticity
    {
        uint16_t x = 0;
        uint16_t y = 0;
    };

    virtual uint32_t activeWidth() const = 0;
    virtual uint32_t activeLinesField0() const = 0;
    virtual uint32_t activeLinesField1() const = 0;
    virtual uint32_t totalWidth() const = 0;
    virtual uint32_t totalLinesField0() const = 0;
    virtual uint32_t totalLinesField1() const = 0;
    virtual bool isInterlaced() const = 0;
    virtual bool isLocked() const = 0;
    virtual bool isGateOpen() const = 0;
    virtual void setSplitFrameMode(uint8_t mode) = 0;
    virtual bool splitFrameMode() const = 0;
    virtual void closeGate() = 0;
    virtual void openGate() = 0;

    // Both fields when interlaced; halved in split-frame mode. Callers use the low 16 bits.
    uint32_t activeHeight() const;
    uint32_t totalHeight() const;

    // HDMI signalling (register 7): encoding and range 0 RGB limited, 1 RGB full, 2 YCbCr limited,
    // 3 YCbCr full; pixel encoding 1 YCbCr 4:2:2, 3 YCbCr 4:2:0.
    uint8_t hdmiColourEncoding() const;
    uint8_t hdmiColourDepthCode() const;
    uint8_t hdmiPixelEncoding() const;
    uint8_t hdmiExtendedColorimetry() const;
    uint8_t hdmiColorimetry() const;
    // Whether the info frames changed since the last call; clears the latch.
    bool takeInfoFrameChanged() const;
    // HDR static metadata (registers 8 to 14).
    uint8_t hdrEotf() const;
    Chromaticity hdrPrimary(unsigned n) const; // n = 0, 1, 2
    Chromaticity hdrWhitePoint() const;
    uint16_t hdrMinLuminance() const;
    uint16_t hdrMaxLuminance() const;
    uint16_t hdrMaxContentLightLevel() const;
    uint16_t hdrMaxFrameAverageLightLevel() const;

    // SDI: the standard code (register 0 bits 3-9) when locked, else 255.
    uint8_t sdiStandardCode() const;
    // Byte b (1 to 4) of link l (0 or 1); 0 when a register access fails.
    uint8_t vpidByte(unsigned byte, unsigned link) const;
    bool isVpidValid() const;
    VpidFields vpidFields() const;
    bool isVpidSupported() const;
};

} // namespace Nerin
