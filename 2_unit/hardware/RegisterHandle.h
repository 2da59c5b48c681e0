#pragma once
// One register window of the FPGA board: an open descriptor of "/dev/nerin_pcie" bound to a
// window of a PCI memory region. Each access is one driver request and takes no lock, so any
// thread may read and write; open and close belong to the owner's thread. Failures return false
// and the handle's misuse is reported on standard error; a refused access is not.

#include <cstdint>

namespace Hardware {

class RegisterHandle
{
public:
    RegisterHandle() = default;
    ~RegisterHandle();
    RegisterHandle(const RegisterHandle &) = delete;
    RegisterHandle &operator=(const RegisterHandle &) = delete;

    // size bytes at offset of region (BAR 0 to 5). Refused when already open; a failed open leaves
    // the handle closed, so it can be opened again.
    bool open(uint32_t region, uint64_t offset, uint32_t size);
    // The value is written only when the driver answered the read.
    bool read(uint32_t offset, uint32_t &value) const;
    bool write(uint32_t offset, uint32_t value) const;
    void close();

    bool isOpen() const { return m_descriptor >= 0; }

private:
    int m_descriptor = -1;
};

} // namespace Hardware
