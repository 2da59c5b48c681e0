#pragma once
// A loaded driver on the simulated kernel, with models of the board's four DMA engines.

#include "DriverApi.h"
#include "FakeMsgdma.h"
#include "hardware/NerinRequests.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// The board's layout as the driver must use it.
constexpr uint32_t kMainDispatcher = 0x50020;
constexpr uint32_t kMainPrefetcher = 0x50000;
constexpr uint32_t kPushDispatcher[3] = {0x70020, 0x70080, 0x700E0};
constexpr uint32_t kPushPrefetcher[3] = {0x70000, 0x70060, 0x700C0};
constexpr unsigned kMainVector = 2;
constexpr unsigned kPushVector[3] = {26, 27, 28};
constexpr uint32_t kA2pOffset = 0x101000;
// The FPGA's memory, above the host window.
constexpr uint64_t kBoardAddress = 0x100000000ull;

// The request records as hardware access builds them.
using Hardware::dmaRequest;
using Hardware::ringRequest;
using Hardware::windowRequest;

// The records of the diagnostics files in the kernel's events: memory acquired after the debugfs
// root and up to its last entry. They belong to the tree and go after it.
std::set<std::string> diagnosticsRecords(const std::vector<std::string> &events);
// Whether every record was released after the debugfs root.
::testing::AssertionResult recordsReleasedAfterTheTree(const std::vector<std::string> &events,
                                                       const std::set<std::string> &records);

class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Plugs a board and attaches the engine models: the probe's result.
    int plugBoard(uint16_t device = 0xE005);
    int plugBoard(const fake::PciBoard &board);
    fake::FakeMsgdma &mainEngine() { return *engines.at(0); }
    fake::FakeMsgdma &pushEngine(unsigned slot) { return *engines.at(1 + slot); }

    // Opens the device node; the file stays open until the test ends or closes it.
    fake::OpenFile &open();
    long request(fake::OpenFile &file, nerin_resource_request req)
    {
        return file.ioctl(NERIN_IOC_REQUEST_RESOURCE, &req);
    }

    fake::Kernel &kernel = fake::Kernel::get();
    std::vector<std::unique_ptr<fake::FakeMsgdma>> engines;
    std::vector<std::unique_ptr<fake::OpenFile>> files;
    // Objects that a test leaves held on purpose (prefixes of the held list).
    std::vector<std::string> allowedHeld;
};
