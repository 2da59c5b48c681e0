#pragma once
// The meaning of one region of the FPGA's DMA address space (descriptor tables, the output table,
// the 3D LUT...): told of every transfer into the region after its bytes are stored, and asked
// first for transfers out of it. Offsets are bytes from the region's base. Called without a lock
// of the board, from the thread of the transfer; a decoder guards its own state.

#include <cstddef>
#include <cstdint>

namespace Simulation {

class DmaDecoder
{
public:
    virtual ~DmaDecoder() = default;

    virtual void written(uint64_t offset, const uint8_t *data, size_t length) = 0;
    // True when the decoder supplied the bytes; false reads what the memory holds.
    virtual bool read(uint64_t offset, uint8_t *data, size_t length)
    {
        (void)offset;
        (void)data;
        (void)length;
        return false;
    }
};

} // namespace Simulation
