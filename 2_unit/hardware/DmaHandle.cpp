#include "hardware/DmaHandle.h"

#include "hardware/FpgaDevice.h"
#include "hardware/FpgaDeviceFile.h"
#include "hardware/NerinRequests.h"
#include "hardware/UnitSeams.h"
#include "vortan_core/Log.h"

#include <sys/mman.h>

namespace Hardware {

std::mutex dmaTransferMutex;

DmaHandle::~DmaHandle()
{
    close();
}

bool DmaHandle::open(uint32_t size)
{
    if (m_descriptor >= 0) {
        debugPrintf("Error: DMA handle already initialised\n");
        return false;
    }
    const int descriptor = openFpgaDevice();
    if (descriptor < 0)
        return false;
    if (const int error = requestFpgaResource(descriptor, dmaRequest(size))) {
        debugPrintf("Error: DMA resource request failed %d\n", error);
        return false;
    }
    void *mapped = fpgaDevice().mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (mapped == MAP_FAILED) {
        const int error = lastFpgaError();
        fpgaDevice().close(descriptor);
        debugPrintf("Error: DMA mmap failed %d\n", error);
        return false;
    }
    m_descriptor = descriptor;
    m_buffer = static_cast<uint8_t *>(mapped);
    m_size = size;
    return true;
}

bool DmaHandle::writeToDevice(uint32_t size, uint64_t bufferOffset, uint64_t deviceAddress) const
{
    return transfer(NERIN_DMA_MEMORY_TO_DEVICE, size, bufferOffset, deviceAddress, bufferOffset, deviceAddress);
}

bool DmaHandle::readFromDevice(uint32_t size, uint64_t deviceAddress, uint64_t bufferOffset) const
{
    return transfer(NERIN_DMA_DEVICE_TO_MEMORY, size, deviceAddress, bufferOffset, bufferOffset, deviceAddress);
}

bool DmaHandle::transfer(uint32_t direction, uint32_t size, uint64_t source, uint64_t destination,
                         uint64_t bufferOffset, uint64_t deviceAddress) const
{
    std::lock_guard<std::mutex> lock(dmaTransferMutex);
    if (m_descriptor < 0) {
        debugPrintf("Error: calling transfer on uninitialised DMA handle\n");
        return false;
    }
    // The engine moves 16-byte beats; a size of 0 passes here and is the driver's to refuse.
    if (size % 16 != 0 || bufferOffset % 16 != 0 || deviceAddress % 16 != 0) {
        debugPrintf("Error: transfer size, and offets must be a multiples of 16bytes\n");
        return false;
    }
    nerin_dma_transfer request{size, direction, source, destination};
    return fpgaDevice().ioctl(m_descriptor, NERIN_IOC_DMA_TRANSFER, &request) == 0;
}

void DmaHandle::close()
{
    if (m_descriptor < 0)
        return;
    // The mapping would keep the driver's buffer (and the file) alive after the descriptor closes.
    if (m_buffer)
        fpgaDevice().munmap(m_buffer, m_size);
    fpgaDevice().close(m_descriptor);
    m_descriptor = -1;
    m_buffer = nullptr;
    m_size = 0;
}

} // namespace Hardware
