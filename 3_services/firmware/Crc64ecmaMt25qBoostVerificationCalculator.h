#pragma once
// The Crc64EcmaMt25 calculator: width 64, the ECMA-182 polynomial 0x42F0E1EBA9EA3693, initial
// value 0, input reflected, output not reflected, no final XOR ("123456789" gives
// 0x51301E47277E39D4), 8 bytes little-endian. Not a library preset: the usual CRC-64 variants
// reflect both or neither and invert the register.

#include "firmware/AbstractVerificationCalculator.h"

#include <array>

namespace Firmware::ImageInfoV2 {

class Crc64ecmaMt25qBoostVerificationCalculator : public AbstractVerificationCalculator
{
public:
    using Table = std::array<uint64_t, 256>;

    uint32_t digestSize(uint32_t dataLength) const override;
    VerificationType type() const override;
    void reset() override;
    void update(const uint8_t *data, uint32_t length) override;
    void finish(ByteVector &out) const override;

    // The table of the reflected polynomial, built once on first use (from any thread).
    static const Table &table();

private:
    uint64_t m_register = 0; // reflected
};

} // namespace Firmware::ImageInfoV2
