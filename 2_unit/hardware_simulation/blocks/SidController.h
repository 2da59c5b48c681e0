#pragma once
// The FPGA's SID controller (BAR 0 at 0x4A600, 8 bytes), which shows the live video, the
// adjustment image or a still image on the panel output, and the image buffers it reads from the
// DMA space at 0x3000000000000000.
//
// Register 0x0: a write requests a mode (0 video, 1 adjustment image, 2 opaque still, 3 still
// with alpha); a read shows the mode the SID is in, which follows the request at the given read
// after it (never while the follow count is 0). Register 0x4: a read gives the offset, from
// 0x3000000000000000, at which the next image buffer is expected; a write of 1 says the buffer
// has been delivered and takes it (other values are counted as malformed).
//
// Settings of the simulation: the mode follows at the first read; the buffer offset is 0.
//
// Threads: any thread may call.

#include "hardware_simulation/DmaDecoder.h"
#include "hardware_simulation/RegisterBlock.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace Simulation {

class SidController : public RegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x4A600;
    static constexpr uint64_t Bytes = 8;
    static constexpr uint64_t ImageBase = 0x3000000000000000ull;
    static constexpr uint64_t ImageBytes = 0x4000000; // 64 MiB

    // reads: the read after a request that shows it (1 the first); 0: the mode never follows.
    void setFollowReads(int reads);
    void setBufferOffset(uint32_t offset);

    // The modes requested, in order.
    std::vector<uint32_t> requestedModes() const;
    uint32_t currentMode() const;
    // Buffers announced as delivered, and writes to 0x4 other than 1.
    int deliveries() const;
    int malformedDeliveries() const;

    uint32_t read(uint64_t offset) override;
    void write(uint64_t offset, uint32_t value) override;

private:
    mutable std::mutex m_lock;
    int m_followReads = 1;
    int m_readsUntilFollowed = 0;
    uint32_t m_requested = 0;
    uint32_t m_current = 0;
    uint32_t m_bufferOffset = 0;
    std::vector<uint32_t> m_requests;
    int m_deliveries = 0;
    int m_malformed = 0;
};

// The transfers into the SID's image region: offset from ImageBase and length of each.
class SidImageDecoder : public DmaDecoder
{
public:
    struct Transfer
    {
        uint64_t offset = 0;
        size_t length = 0;
    };

    void written(uint64_t offset, const uint8_t *data, size_t length) override;
    std::vector<Transfer> transfers() const;
    void clear();

private:
    mutable std::mutex m_lock;
    std::vector<Transfer> m_transfers;
};

} // namespace Simulation
