#pragma once
// The resource request records of the FPGA board's device node (nerin_pcie/uapi/nerin_pcie.h),
// built for each kind of resource with the fields that kind does not use left zero.

#include "nerin_pcie/uapi/nerin_pcie.h"

#include <cstddef>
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

// The records and request numbers as the application issues them; the driver's header must keep
// them so.
static_assert(sizeof(nerin_resource_request) == 24, "resource request record");
static_assert(offsetof(nerin_resource_request, window.size) == 8 &&
                  offsetof(nerin_resource_request, window.bar) == 12 &&
                  offsetof(nerin_resource_request, window.offset) == 16,
              "register window fields");
static_assert(offsetof(nerin_resource_request, dma.size) == 8, "DMA buffer field");
static_assert(offsetof(nerin_resource_request, push.slot) == 8 &&
                  offsetof(nerin_resource_request, push.buffer_size) == 12 &&
                  offsetof(nerin_resource_request, push.buffer_count) == 16,
              "push ring fields");
static_assert(sizeof(nerin_register_access) == 8 && offsetof(nerin_register_access, value) == 4, "register access");
static_assert(sizeof(nerin_dma_transfer) == 24 && offsetof(nerin_dma_transfer, direction) == 4 &&
                  offsetof(nerin_dma_transfer, source) == 8 && offsetof(nerin_dma_transfer, destination) == 16,
              "DMA transfer record");
static_assert(sizeof(nerin_cpu_info) == 3, "processor identification");
static_assert(NERIN_IOC_REQUEST_RESOURCE == 0xC0186FB0u && NERIN_IOC_READ_REGISTER == 0xC0086FB1u &&
                  NERIN_IOC_WRITE_REGISTER == 0xC0086FB2u && NERIN_IOC_DMA_TRANSFER == 0xC0186FB3u &&
                  NERIN_IOC_START_PUSH == 0xC0046FB4u && NERIN_IOC_PUSH_STATUS == 0xC0046FB5u &&
                  NERIN_IOC_CPU_INFO == 0xC0036FB6u,
              "request numbers");
