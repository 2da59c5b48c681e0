#pragma once
// The 128-byte EDID base block (structure version 1, revision 3) as the unit writes it:
//   0-7 header, 8-9 manufacturer ID, 10-11 product code, 18-19 version 1.3, 20 video input
//   (0x80 digital), 23 gamma, 24 features 0x2A, 25-34 chromaticity, 35-37 established timings,
//   38-53 eight standard timing slots (01 01 unused), 54-125 four 18-byte descriptors,
//   126 extension count, 127 checksum.
// Multi-byte fields are low byte first. A plain value; any thread may use its own block.

#include "hardware/EdidBlock.h"

#include <cstddef>
#include <cstdint>

class EdidBaseBlock : public EdidBlock
{
public:
    EdidBaseBlock() { reset(); }

    // All bytes 0 except the header's 0xFF run (bytes 1-6).
    void reset();
    // Version 1.3, digital input, gamma 2.35 (0x87), features 0x2A, the BT.709 primaries and D65
    // white, unused standard timing slots, and dummy descriptors (tag 0x10) in descriptors 1 and 2.
    void setDefaults();

    // Coordinates from 0 to 0.999; outside that nothing is written and the result is false.
    bool setRedPrimary(double x, double y);
    bool setGreenPrimary(double x, double y);
    bool setBluePrimary(double x, double y);
    bool setWhitePoint(double x, double y);
    // Gamma from 1.0 to 3.54, stored as gamma x 100 - 100; false and nothing written otherwise.
    bool setGamma(float gamma);
    // Bytes 8-9 and 10-11, each low byte first: EDID wants the manufacturer ID's high byte in
    // byte 8, so the caller passes that word byte-swapped.
    void setManufacturer(uint16_t id, uint16_t product);
    void setExtensionCount(uint8_t count);

private:
    // pairByte: 25 or 26; shift: where the coordinate's low two bits sit in it; highByte: 27-34.
    bool setCoordinates(double x, double y, int pairShift, size_t pairByte, size_t highByte);
};

// A chromaticity coordinate (0..0.999) as its 10-bit binary fraction: x x 1024 rounded to the
// nearest integer, an exact half rounding down.
uint16_t chromaticityCode(double coordinate);
