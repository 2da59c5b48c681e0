#pragma once
// Little-endian fields of the coprocessor's packets and the EEPROM record, built into and read
// from byte vectors. A read beyond the end gives 0.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Simulation {

inline void appendLittleEndian16(std::vector<uint8_t> &bytes, uint16_t value)
{
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

inline void appendLittleEndian32(std::vector<uint8_t> &bytes, uint32_t value)
{
    appendLittleEndian16(bytes, uint16_t(value));
    appendLittleEndian16(bytes, uint16_t(value >> 16));
}

inline uint16_t readLittleEndian16(const std::vector<uint8_t> &bytes, size_t at)
{
    return at + 2 <= bytes.size() ? uint16_t(bytes[at] | bytes[at + 1] << 8) : 0;
}

inline uint32_t readLittleEndian32(const std::vector<uint8_t> &bytes, size_t at)
{
    return uint32_t(readLittleEndian16(bytes, at)) | uint32_t(readLittleEndian16(bytes, at + 2)) << 16;
}

} // namespace Simulation
