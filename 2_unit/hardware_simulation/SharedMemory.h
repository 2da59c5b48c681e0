#pragma once
// A buffer of host memory that stands in for coherent DMA memory of the board: a memfd, mapped
// once for the simulation's own use and mapped again into the program under test by its mmap
// calls, exactly as the driver maps its buffers. A mapping survives the close of the descriptor
// that made it, as with the driver. Its size is whole pages.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/types.h>

namespace Simulation {

class SharedMemory
{
public:
    // Null when the memory cannot be had.
    static std::unique_ptr<SharedMemory> create(size_t bytes, const char *name);
    ~SharedMemory();
    SharedMemory(const SharedMemory &) = delete;
    SharedMemory &operator=(const SharedMemory &) = delete;

    // Null once revoked.
    uint8_t *data() const { return m_data; }
    size_t bytes() const { return m_bytes; }
    // A mapping for the program under test, as mmap(2) on the driver's node would make it.
    void *map(void *address, size_t length, int protection, int flags, off_t offset) const;
    // Takes the memory away from every mapping of the program (a removed board): touching one
    // then raises SIGBUS.
    void revoke();

    static size_t pageBytes();
    static size_t pageAlign(uint64_t bytes);

private:
    SharedMemory(int descriptor, uint8_t *data, size_t bytes);

    int m_descriptor;
    uint8_t *m_data;
    size_t m_bytes;
};

} // namespace Simulation
