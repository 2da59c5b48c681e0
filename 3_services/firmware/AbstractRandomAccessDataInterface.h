#pragma once
// Reads and writes of (location, offset, length) in numbered byte spaces: the parser reads images
// through one, the builder writes images through one. Offsets are 64-bit, lengths 32-bit.
// Refusals are logged as one trace line and reported as false; nothing throws. Used by one thread
// at a time.

#include "firmware/ImageInfoV2.h"

#include <cstdint>

namespace Firmware::ImageInfoV2 {

class AbstractRandomAccessDataInterface
{
public:
    explicit AbstractRandomAccessDataInterface(Mode mode) : m_mode(mode) { }
    virtual ~AbstractRandomAccessDataInterface() = default;

    Mode mode() const { return m_mode; }

    // Prepares the storage (opens files, empties output vectors).
    virtual bool init() = 0;
    // Releases the storage (closes files).
    virtual bool finish() = 0;

    // Refused in Write mode before any storage is touched.
    bool read(uint8_t *buffer, uint32_t length, uint64_t offset, uint8_t location);
    // Refused in Read mode before any storage is touched.
    bool write(const uint8_t *data, uint32_t length, uint64_t offset, uint8_t location);

protected:
    virtual bool readInternal(uint8_t *buffer, uint32_t length, uint64_t offset, uint8_t location) = 0;
    virtual bool writeInternal(const uint8_t *data, uint32_t length, uint64_t offset, uint8_t location) = 0;

private:
    const Mode m_mode;
};

} // namespace Firmware::ImageInfoV2
