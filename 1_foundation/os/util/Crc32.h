#pragma once
// CRC-32 routines. All take a start value and return the new register, so chained calls over
// consecutive pieces equal one call over the whole.
//  - crc32Update: polynomial 0x04C11DB7, most significant bit first, no reflection or inversion
//    (the state checksum of the object database's arrays). "123456789" from 0: 0x89A1897F.
//  - crc32UpdateInverted: the same register inverted on entry and exit (CRC-32/BZIP2 from 0).
//  - crc32UpdateReflected: reflected, polynomial 0xEDB88320, inverted on entry and exit (the
//    zlib CRC-32 from 0; verifies firmware images).

#include <cstdint>

enum class Crc32Variant { MsbFirst = 0, Reflected = 1 };

// The common core without any inversion.
uint32_t crc32Compute(Crc32Variant variant, const void *bytes, uint32_t length, uint32_t start);

uint32_t crc32Update(const void *bytes, uint32_t length, uint32_t start);
bool crc32Check(const void *bytes, uint32_t length, uint32_t expected, uint32_t start);
uint32_t crc32UpdateInverted(const void *bytes, uint32_t length, uint32_t start);
bool crc32CheckInverted(const void *bytes, uint32_t length, uint32_t expected, uint32_t start);
uint32_t crc32UpdateReflected(const void *bytes, uint32_t length, uint32_t start);
bool crc32CheckReflected(const void *bytes, uint32_t length, uint32_t expected, uint32_t start);
