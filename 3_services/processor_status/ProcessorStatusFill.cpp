// The fills of the processor status record from the hardware services, and the refresh of the
// family's changing values.
#include "processor_status/ProcessorStatus.h"

#include "hardware/BoardServices.h"
#include "hardware/FpgaCpuInfo.h"
#include "hardware/RegisterHandle.h"
#include "hardware/StoragePaths.h"
#include "os/net/NetworkInterfaces.h"
#include "vortan_core/Log.h"

#include <algorithm>
#include <cstring>

namespace ProcessorStatusFill {

constexpr uint32_t VersionRegion = 4;
constexpr uint64_t VersionWindow = 0x100;
constexpr uint32_t VersionRegister = 4;

uint32_t kib(uint64_t value)
{
    return uint32_t(std::min<uint64_t>(value, 0xFFFFFFFFu));
}

uint16_t sensor(int index)
{
    return uint16_t(Hardware::temperature(index).eighths);
}

} // namespace ProcessorStatusFill

void ProcessorStatus::fillFirmwareIdentity(const FirmwareIdentity &firmware)
{
    firmwareVersion = firmware.version;
    std::memset(buildRevision, 0, BuildRevisionSize);
    const QByteArray latin1 = QString::fromLocal8Bit(firmware.buildRevision).toLatin1().left(int(BuildRevisionSize));
    std::memcpy(buildRevision, latin1.constData(), size_t(latin1.size()));
}

void ProcessorStatus::fillHardwareIdentity()
{
    using ProcessorStatusFill::kib;
    bootSource = uint32_t(Hardware::bootSource());
    bootReason = uint32_t(Hardware::bootReason());
    dipSwitches = uint32_t(Hardware::dipSwitches());
    setSerialNumber(Hardware::serialNumber());
    userStorageCapacity = kib(Hardware::usableSizeKiB(Hardware::userStoragePath()));
    systemStorageCapacity = kib(Hardware::usableSizeKiB(Hardware::systemPartitionPath()));
    productType = uint8_t(Hardware::productType());
}

void ProcessorStatus::fillCasko(const FirmwareIdentity &firmware)
{
    fillFirmwareIdentity(firmware);
    fillHardwareIdentity();
    family = Casko;
    std::fill(std::begin(casko.temperatures), std::end(casko.temperatures), 0);
    std::fill(std::begin(casko.fanOk), std::end(casko.fanOk), 0);
    std::fill(std::begin(casko.fanSpeed), std::end(casko.fanSpeed), 0);
    casko.droppedPackets = DroppedPackets();
    casko.ethExpCard.present = 1;
    portCount = 6;
    std::fill(std::begin(casko.trevokPicVersion), std::end(casko.trevokPicVersion), 0);
    std::fill(std::begin(casko.frontPanelVersion), std::end(casko.frontPanelVersion), 0);
}

void ProcessorStatus::fillSelvin(const FirmwareIdentity &firmware)
{
    fillFirmwareIdentity(firmware);
    fillHardwareIdentity();
    family = Selvin;
    selvin.dspTemperature = 0;
    std::fill(std::begin(selvin.fanOk), std::end(selvin.fanOk), 0);
    std::fill(std::begin(selvin.fanSpeed), std::end(selvin.fanSpeed), 0);
    selvin.droppedPackets = DroppedPackets();
}

void ProcessorStatus::fillPc(const FirmwareIdentity &firmware)
{
    fillFirmwareIdentity(firmware);
}

void ProcessorStatus::fillNerin(const FirmwareIdentity &firmware)
{
    fillFirmwareIdentity(firmware);
    fillHardwareIdentity();
    family = Nerin;
    NerinPart &p = nerin;
    std::fill(std::begin(p.temperatures), std::end(p.temperatures), 0);
    std::fill(std::begin(p.fanOk), std::end(p.fanOk), 0);
    std::fill(std::begin(p.fanSpeed), std::end(p.fanSpeed), 0);
    std::fill(std::begin(p.mainMcuVersion), std::end(p.mainMcuVersion), 0);
    std::fill(std::begin(p.hdmiMcuVersion), std::end(p.hdmiMcuVersion), 0);
    if (networkInterfaceCount() > 0)
        p.managementMac = networkInterfaceMac(0);
    dipSwitches = uint32_t(Hardware::dipSwitches());
    const Hardware::McuVersion mainMcu = Hardware::mainMcuVersion();
    const Hardware::McuVersion hdmiMcu = Hardware::hdmiMcuVersion();
    std::copy(mainMcu.begin(), mainMcu.end(), std::begin(p.mainMcuVersion));
    std::copy(hdmiMcu.begin(), hdmiMcu.end(), std::begin(p.hdmiMcuVersion));

    // The main FPGA's version register: bits 31-16 major, 15-0 minor. Unread, it stays unknown.
    Hardware::RegisterHandle registers;
    uint32_t version = 0;
    if (registers.open(ProcessorStatusFill::VersionRegion, ProcessorStatusFill::VersionWindow, 16) &&
        registers.read(ProcessorStatusFill::VersionRegister, version))
        p.mainFpgaVersion = {uint16_t(version >> 16), uint16_t(version & 0xFFFF)};

    p.mainBoardRevision = Hardware::boardRevision();

    Hardware::FpgaCpuInfo cpu;
    cpu.vendor = cpu.family = cpu.model = 0xFF;
    if (Hardware::readFpgaCpuInfo(cpu)) {
        p.cpuVendor = cpu.vendor;
        p.cpuModel = uint32_t(Hardware::comModuleType());
    } else {
        debugPrintf("Failed to get COM/CEX information\n");
    }

    const std::array<MacAddress, 8> &macs = Hardware::macAddresses();
    std::copy(macs.begin(), macs.end(), std::begin(p.ioCardMacs));

    uint8_t boardType = NoIoCard;
    uint8_t variant = 0;
    uint8_t revision = 0;
    Hardware::ioCardInfo(boardType, variant, revision);
    if (boardType != NoIoCard) {
        p.ioCardType = boardType;
        p.ioCardPresent = 1;
        p.ioCardRevision = revision;
        p.ioCardBomRevision = variant;
        Hardware::phyFirmwareVersion(p.phyFirmwareVersion);
    }
    std::fill(std::begin(p.maxFrameTime), std::end(p.maxFrameTime), 0);
}

void ProcessorStatus::refresh(const EngineTiming &timing)
{
    using ProcessorStatusFill::kib;
    using ProcessorStatusFill::sensor;
    if (family != Casko && family != Selvin && family != Nerin)
        return;
    userStorageAvailable = kib(Hardware::availableSizeKiB(Hardware::userStoragePath()));
    systemStorageAvailable = kib(Hardware::availableSizeKiB(Hardware::systemPartitionPath()));
    const auto readFans = [](uint8_t *ok, uint16_t *speed, int count) {
        for (int fan = 0; fan < count; ++fan) {
            ok[fan] = Hardware::fanRunning(fan).running ? 1 : 0;
            speed[fan] = Hardware::fanSpeed(fan).rpm;
        }
    };
    switch (family) {
    case Casko:
        // Sensor 3 is not fitted.
        for (int index : {0, 1, 2, 4})
            casko.temperatures[index] = sensor(index);
        readFans(casko.fanOk, casko.fanSpeed, 2);
        break;
    case Selvin:
        selvin.dspTemperature = sensor(0);
        readFans(selvin.fanOk, selvin.fanSpeed, 2);
        break;
    default: {
        NerinPart &p = nerin;
        for (int index : {5, 6, 2, 7, 8, 9})
            p.temperatures[index] = sensor(index);
        if (p.ioCardType == 0)
            for (int index = 10; index < 16; ++index)
                p.temperatures[index] = sensor(index);
        readFans(p.fanOk, p.fanSpeed, 3);
        std::copy(std::begin(timing.maxFrameTimeNs), std::end(timing.maxFrameTimeNs), std::begin(p.maxFrameTime));
        p.bufferFlipDelay = timing.bufferFlipDelayNs;
        break;
    }
    }
}
