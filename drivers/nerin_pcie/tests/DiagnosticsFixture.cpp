#include "DiagnosticsFixture.h"

#include "hardware_simulation/blocks/StandardBlocks.h"

#include <cstdio>

void DiagnosticsTest::TearDown()
{
    DriverTest::TearDown();
    if (simulated)
        kernel.forget(simulated.get());
}

int DiagnosticsTest::plugSimulated(uint16_t device, const fake::PciBoard &base)
{
    fake::PciBoard pci = base;
    pci.device = device;
    Simulation::BoardProfile profile;
    profile.pciDevice = device;
    for (unsigned bar = 0; bar < NERIN_BAR_COUNT; bar++)
        profile.barBytes[bar] = pci.barLength[bar];
    simulated = std::make_unique<Simulation::Board>(profile);
    Simulation::attachStandardBlocks(*simulated);
    simulated->log().setRecordReads(true);
    int result = plugBoard(pci);
    for (unsigned bar = 0; bar < NERIN_BAR_COUNT; bar++) {
        uint8_t *memory = kernel.bar(bar);
        if (!memory)
            continue;
        for (const auto &[offset, bytes] : simulated->blockRanges(bar)) {
            if (offset + bytes > pci.barLength[bar])
                continue;
            fake::MmioDevice device;
            device.owner = simulated.get();
            device.start = reinterpret_cast<uintptr_t>(memory) + offset;
            device.length = bytes;
            Simulation::Board *target = simulated.get();
            const uint64_t base = offset;
            device.read = [target, bar, base](uint64_t at, unsigned, uint32_t &value) {
                value = target->read(bar, base + at);
                return true;
            };
            device.write = [target, bar, base](uint64_t at, unsigned, uint32_t value) {
                target->write(bar, base + at, value);
            };
            kernel.addMmioDevice(device);
        }
    }
    simulated->log().clear();
    return result;
}

std::vector<std::string> DiagnosticsTest::accesses() const
{
    std::vector<std::string> out;
    for (const Simulation::BoardEvent &event : simulated->log().events()) {
        char line[64];
        if (event.kind == Simulation::BoardEvent::Kind::RegisterRead)
            std::snprintf(line, sizeof(line), "r %u 0x%llx", event.bar, static_cast<unsigned long long>(event.address));
        else if (event.kind == Simulation::BoardEvent::Kind::RegisterWrite)
            std::snprintf(line, sizeof(line), "w %u 0x%llx 0x%x", event.bar,
                          static_cast<unsigned long long>(event.address), event.value);
        else
            continue;
        out.push_back(line);
    }
    return out;
}

std::vector<uint64_t> DiagnosticsTest::readOffsets(unsigned bar) const
{
    std::vector<uint64_t> out;
    for (const Simulation::BoardEvent &event : simulated->log().events()) {
        if (event.kind == Simulation::BoardEvent::Kind::RegisterRead && event.bar == bar)
            out.push_back(event.address);
    }
    return out;
}
