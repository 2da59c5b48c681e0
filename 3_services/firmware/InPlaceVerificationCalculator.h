#pragma once
// A calculator that checks data where it lies, without streaming it through the application. The
// parser asks these before the streaming calculators. No product of the system provides one.

#include "firmware/ImageInfoV2.h"

#include <cstdint>

namespace Firmware::ImageInfoV2 {

class InPlaceVerificationCalculator
{
public:
    virtual ~InPlaceVerificationCalculator() = default;

    virtual uint32_t digestSize(uint32_t dataLength) const = 0;
    virtual VerificationType type() const = 0;
    // Checks `length` bytes at `offset` of `location` (in the reader's placement view) against
    // the digest `expected`. Ok: the data matches. LocationNotSupported or AlignmentError: this
    // calculator cannot check that data. Anything else: the data does not match.
    virtual Result verify(uint8_t location, uint64_t offset, uint32_t length, const ByteVector &expected) = 0;
};

} // namespace Firmware::ImageInfoV2
