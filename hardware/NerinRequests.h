#pragma once
// The resource request records of the FPGA board's device node (nerin_pcie/uapi/nerin_pcie.h),
// built for each kind of resource with the fields that kind does not use left zero.

#include "nerin_pcie/uapi/nerin_pcie.h"

#include <cstdint>

namespace Hardware {

inline nerin_resource_request windowRequest(uint32_t bar, uint64_t offset, uint32_t size)
{
    nerin_resource_request req{};
    req.kind = NERIN_RESOURCE_REGISTER_WINDOW;
    req.window.size = size;
    req.window.bar = bar;
    req.window.offset = offset;
    return req;
}

inline nerin_resource_request dmaRequest(uint32_t size)
{
    nerin_resource_request req{};
    req.kind = NERIN_RESOURCE_DMA_BUFFER;
    req.dma.size = size;
    return req;
}

inline nerin_resource_request ringRequest(uint32_t slot, uint32_t bufferSize, uint32_t count)
{
    nerin_resource_request req{};
    req.kind = NERIN_RESOURCE_PUSH_RING;
    req.push.slot = slot;
    req.push.buffer_size = bufferSize;
    req.push.buffer_count = count;
    return req;
}

} // namespace Hardware
