#pragma once
// A streaming verification calculator: turns a stream of bytes into the digest that a
// verification entry stores. Holds the state of one digest, so it serves one verification or one
// write at a time; not locked.

#include "firmware/ImageInfoV2.h"

#include <cstdint>

namespace Firmware::ImageInfoV2 {

class AbstractVerificationCalculator
{
public:
    virtual ~AbstractVerificationCalculator() = default;

    // Bytes of the digest for that many bytes of data.
    virtual uint32_t digestSize(uint32_t dataLength) const = 0;
    virtual VerificationType type() const = 0;
    // Starts a new digest.
    virtual void reset() = 0;
    virtual void update(const uint8_t *data, uint32_t length) = 0;
    // Resizes `out` to the digest size and writes the digest; the running state stays, so a
    // second finish writes the same digest.
    virtual void finish(ByteVector &out) const = 0;
};

} // namespace Firmware::ImageInfoV2
