#pragma once
// The Internet checksum (RFC 1071): the one's complement of the one's complement sum of 16-bit
// big-endian words, an odd last byte padded with zero.

#include <cstddef>
#include <cstdint>

class InternetChecksum
{
public:
    void add(const uint8_t *data, size_t length);
    void addWord(uint16_t word) { m_sum += word; }
    // The checksum of everything added, in host order.
    uint16_t result() const;

private:
    uint64_t m_sum = 0;
};
