#include "hardware/FpgaDeviceFile.h"

#include "hardware/FpgaDevice.h"
#include "hardware/UnitSeams.h"
#include "vortan_core/Log.h"

#include <cerrno>
#include <fcntl.h>

namespace Hardware {

int openFpgaDevice()
{
    const int descriptor = fpgaDevice().open(NERIN_PCIE_DEVICE_PATH, O_RDWR | O_CLOEXEC);
    if (descriptor < 0)
        debugPrintf("Error: failed to open fd %s\n", NERIN_PCIE_DEVICE_PATH);
    return descriptor;
}

int lastFpgaError()
{
    return errno > 0 ? -errno : -1;
}

int requestFpgaResource(int descriptor, const nerin_resource_request &request)
{
    nerin_resource_request record = request;
    // Any result but 0 is a refusal: the driver answers requests it does not know with -ENOTTY.
    if (fpgaDevice().ioctl(descriptor, NERIN_IOC_REQUEST_RESOURCE, &record) == 0)
        return 0;
    const int error = lastFpgaError();
    fpgaDevice().close(descriptor);
    return error;
}

} // namespace Hardware
