#pragma once
// A stream of bytes from its start: the builder takes each section's bytes from one. Refusals are
// logged as one trace line and reported as false; nothing throws. Used by one thread at a time.

#include "firmware/ImageInfoV2.h"

#include <cstdint>

namespace Firmware::ImageInfoV2 {

class AbstractSequentialDataInterface
{
public:
    explicit AbstractSequentialDataInterface(Mode mode) : m_mode(mode) { }
    virtual ~AbstractSequentialDataInterface() = default;

    Mode mode() const { return m_mode; }

    // Starts the stream at its first byte.
    virtual bool init() = 0;
    virtual bool finish() = 0;
    // Bytes the stream holds (reading) or has taken (writing).
    virtual uint64_t size() = 0;
    // Fills `out` with the next bytes, at most as many as it holds on entry, and shrinks it to
    // the number delivered: 0 at the end of the stream.
    virtual bool read(ByteVector &out) = 0;
    virtual bool write(const uint8_t *data, uint32_t length) = 0;

private:
    const Mode m_mode;
};

} // namespace Firmware::ImageInfoV2
