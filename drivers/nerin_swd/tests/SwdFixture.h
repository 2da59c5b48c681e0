#pragma once
// The serial-wire debug module on the simulated kernel, over the chipset of one processor.

#include "FakeChipset.h"
#include "SwdDriverApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

constexpr const char *kSwdDevice = "NERIN SWD";
constexpr const char *kSwdNode = "nerin-swd";

nerin_swd_transfer swdTransfer(uint8_t bitCount, uint8_t mode, uint32_t data);
uint32_t swdData(const nerin_swd_transfer &transfer);

class SwdTest : public ::testing::Test
{
protected:
    void SetUp() override;
    // Unloads the module: nothing may be held and nothing may have gone wrong.
    void TearDown() override;

    // Boots a processor of the back-end over its chipset (made here unless the test made one).
    void boot(fake::SwdBackend backend);
    // Loads the module, which probes its platform device: the probe's result.
    int loadModule();
    // Opens the node; the file stays open until the test ends.
    fake::OpenFile &open();
    // What the driver holds beyond its registered platform driver and device.
    std::vector<std::string> heldByProbe() const;

    fake::Kernel &kernel = fake::Kernel::get();
    std::unique_ptr<fake::FakeChipset> chipset;
    std::vector<std::unique_ptr<fake::OpenFile>> files;
};
