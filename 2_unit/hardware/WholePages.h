#pragma once
// A byte count rounded up to whole pages of the host, as the FPGA device maps its buffers.

#include <unistd.h>

#include <cstdint>

namespace Hardware {

inline uint32_t wholePages(uint32_t bytes)
{
    const long page = sysconf(_SC_PAGESIZE);
    const uint64_t pageBytes = page > 0 ? uint64_t(page) : 4096;
    return uint32_t((bytes + pageBytes - 1) / pageBytes * pageBytes);
}

} // namespace Hardware
