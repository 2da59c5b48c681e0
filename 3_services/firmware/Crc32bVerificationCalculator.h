#pragma once
// The Crc32b calculator: the CRC-32 of IEEE 802.3 (zlib's), 4 bytes little-endian.

#include "firmware/AbstractVerificationCalculator.h"

namespace Firmware::ImageInfoV2 {

class Crc32bVerificationCalculator : public AbstractVerificationCalculator
{
public:
    uint32_t digestSize(uint32_t dataLength) const override;
    VerificationType type() const override;
    void reset() override;
    void update(const uint8_t *data, uint32_t length) override;
    void finish(ByteVector &out) const override;

private:
    uint32_t m_crc = 0;
};

} // namespace Firmware::ImageInfoV2
