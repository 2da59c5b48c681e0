#include "hardware/FpgaCpuInfo.h"

#include "hardware/FpgaDevice.h"
#include "hardware/FpgaDeviceFile.h"
#include "hardware/UnitSeams.h"

namespace Hardware {

bool readFpgaCpuInfo(FpgaCpuInfo &info)
{
    const int descriptor = openFpgaDevice();
    if (descriptor < 0)
        return false;
    nerin_cpu_info answer{};
    const bool answered = fpgaDevice().ioctl(descriptor, NERIN_IOC_CPU_INFO, &answer) == 0;
    fpgaDevice().close(descriptor);
    if (!answered)
        return false;
    info.vendor = answer.vendor;
    info.family = answer.family;
    info.model = answer.model;
    return true;
}

} // namespace Hardware
