#include "hardware_simulation/SharedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace Simulation {

size_t SharedMemory::pageBytes()
{
    static const size_t bytes = size_t(sysconf(_SC_PAGESIZE));
    return bytes;
}

size_t SharedMemory::pageAlign(uint64_t bytes)
{
    return size_t((bytes + pageBytes() - 1) / pageBytes() * pageBytes());
}

std::unique_ptr<SharedMemory> SharedMemory::create(size_t bytes, const char *name)
{
    bytes = pageAlign(bytes);
    const int descriptor = memfd_create(name, MFD_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    if (ftruncate(descriptor, off_t(bytes)) != 0) {
        ::close(descriptor);
        return nullptr;
    }
    void *data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (data == MAP_FAILED) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<SharedMemory>(new SharedMemory(descriptor, static_cast<uint8_t *>(data), bytes));
}

SharedMemory::SharedMemory(int descriptor, uint8_t *data, size_t bytes)
    : m_descriptor(descriptor), m_data(data), m_bytes(bytes)
{ }

SharedMemory::~SharedMemory()
{
    if (m_data)
        ::munmap(m_data, m_bytes);
    ::close(m_descriptor);
}

void *SharedMemory::map(void *address, size_t length, int protection, int flags, off_t offset) const
{
    return ::mmap(address, length, protection, flags, m_descriptor, offset);
}

void SharedMemory::revoke()
{
    // The simulation's own mapping goes as well: nothing writes into a revoked buffer.
    if (m_data)
        ::munmap(m_data, m_bytes);
    m_data = nullptr;
    (void)!ftruncate(m_descriptor, 0);
}

} // namespace Simulation
