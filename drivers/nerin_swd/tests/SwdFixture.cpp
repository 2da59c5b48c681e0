/*
 * Takes a test from an empty simulated kernel to a loaded driver and back. The order is boot(),
 * then loadModule(), which probes, then open(); TearDown undoes it in reverse and fails the test
 * if objects or faults remain.
 */
#include "SwdFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

nerin_swd_transfer swdTransfer(uint8_t bitCount, uint8_t mode, uint32_t data)
{
    nerin_swd_transfer transfer{};
    transfer.bit_count = bitCount;
    transfer.mode = mode;
    // Lowest byte first: 0x12345678 is stored as 78, 56, 34, 12.
    for (int i = 0; i < 4; i++)
        transfer.data[i] = static_cast<uint8_t>(data >> (8 * i));
    return transfer;
}

uint32_t swdData(const nerin_swd_transfer &transfer)
{
    uint32_t data = 0;
    for (int i = 0; i < 4; i++)
        data |= uint32_t{transfer.data[i]} << (8 * i);
    return data;
}

void SwdTest::SetUp()
{
    kernel.reset();
}

void SwdTest::TearDown()
{
    // Files are closed before the module is unloaded, and the chipset goes last because unloading
    // may still reach its registers.
    files.clear();
    kernel.unloadModule();
    EXPECT_THAT(kernel.held(), ::testing::IsEmpty()) << "held after the module is unloaded";
    EXPECT_THAT(kernel.faults(), ::testing::IsEmpty());
    chipset.reset();
}

void SwdTest::boot(fake::SwdBackend backend)
{
    boot_cpu_data = fake::processorOf(backend);
    // Keeps a chipset the test made itself, for instance with another base or preset registers.
    if (!chipset)
        chipset = std::make_unique<fake::FakeChipset>(backend);
}

int SwdTest::loadModule()
{
    int result = kernel.loadModule();
    // A failed load is returned at once; the probe's result counts after a successful one.
    if (result)
        return result;
    return kernel.platformProbeResult();
}

fake::OpenFile &SwdTest::open()
{
    std::unique_ptr<fake::OpenFile> file = kernel.open();
    if (!file)
        throw std::runtime_error("the driver created no device node");
    files.push_back(std::move(file));
    return *files.back();
}

std::vector<std::string> SwdTest::heldByProbe() const
{
    std::vector<std::string> held = kernel.held();
    held.erase(std::remove_if(held.begin(), held.end(),
                              [](const std::string &object) { return object.rfind("platform ", 0) == 0; }),
               held.end());
    return held;
}
