#include "hardware/RegisterHandle.h"

#include "hardware/FpgaDevice.h"
#include "hardware/FpgaDeviceFile.h"
#include "hardware/NerinRequests.h"
#include "hardware/UnitSeams.h"
#include "vortan_core/Log.h"

namespace Hardware {

RegisterHandle::~RegisterHandle()
{
    close();
}

bool RegisterHandle::open(uint32_t region, uint64_t offset, uint32_t size)
{
    if (m_descriptor >= 0) {
        debugPrintf("Error: register handle already initialised\n");
        return false;
    }
    const int descriptor = openFpgaDevice();
    if (descriptor < 0)
        return false;
    if (const int error = requestFpgaResource(descriptor, windowRequest(region, offset, size))) {
        debugPrintf("Error: register resource request failed %d\n", error);
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

bool RegisterHandle::read(uint32_t offset, uint32_t &value) const
{
    if (m_descriptor < 0) {
        debugPrintf("Error: calling read on uninitialised register handle\n");
        return false;
    }
    nerin_register_access access{offset, 0};
    if (fpgaDevice().ioctl(m_descriptor, NERIN_IOC_READ_REGISTER, &access) != 0)
        return false;
    value = access.value;
    return true;
}

bool RegisterHandle::write(uint32_t offset, uint32_t value) const
{
    if (m_descriptor < 0) {
        debugPrintf("Error: calling write on uninitialised register handle\n");
        return false;
    }
    nerin_register_access access{offset, value};
    return fpgaDevice().ioctl(m_descriptor, NERIN_IOC_WRITE_REGISTER, &access) == 0;
}

void RegisterHandle::close()
{
    if (m_descriptor < 0)
        return;
    fpgaDevice().close(m_descriptor);
    m_descriptor = -1;
}

} // namespace Hardware
