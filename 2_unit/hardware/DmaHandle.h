#pragma once
// One DMA buffer of the FPGA board: an open descriptor of "/dev/nerin_pcie" bound to a physically
// contiguous buffer, mapped into the program, and transfers between that buffer and the FPGA's
// address space. Every transfer of every DMA handle in the process holds dmaTransferMutex across
// the driver's synchronous call, so the board's single main DMA engine runs one at a time. The
// owner fills or reads the buffer through buffer(); open and close belong to the owner's thread.
// Sizes, buffer offsets and device addresses of a transfer are multiples of 16 bytes.

#include <cstdint>
#include <mutex>

namespace Hardware {

// Held by every DMA transfer of the process, across the driver call.
extern std::mutex dmaTransferMutex;

class DmaHandle
{
public:
    DmaHandle() = default;
    ~DmaHandle();
    DmaHandle(const DmaHandle &) = delete;
    DmaHandle &operator=(const DmaHandle &) = delete;

    // A buffer of size bytes (whole pages), mapped read-write. Refused when already open; a failed
    // open leaves the handle closed.
    bool open(uint32_t size);
    // size bytes from bufferOffset of the buffer to deviceAddress, and back.
    bool writeToDevice(uint32_t size, uint64_t bufferOffset, uint64_t deviceAddress) const;
    bool readFromDevice(uint32_t size, uint64_t deviceAddress, uint64_t bufferOffset) const;
    // Unmaps the buffer and closes the descriptor.
    void close();

    bool isOpen() const { return m_descriptor >= 0; }
    // Null while closed.
    uint8_t *buffer() const { return m_buffer; }
    uint32_t size() const { return m_size; }

private:
    bool transfer(uint32_t direction, uint32_t size, uint64_t source, uint64_t destination, uint64_t bufferOffset,
                  uint64_t deviceAddress) const;

    int m_descriptor = -1;
    uint8_t *m_buffer = nullptr;
    uint32_t m_size = 0;
};

} // namespace Hardware
