// Probe and remove of the board: what each FPGA image gets, interrupts, DMA set-up and address
// translation, MMIO routing on AMD family 16h, failures at every step, and removal in reverse.

#include "DriverFixture.h"
#include "FakeNetDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;

namespace {

// Reads entry i of the address translation table straight out of the simulated BAR 4, as the
// driver left it there. An entry takes 8 bytes from kA2pOffset on, so entry 511 starts 4088 bytes
// into the table.
uint64_t a2pEntry(fake::Kernel &kernel, unsigned i)
{
    // Copying the bytes keeps the read free of any demand on the pointer's type or alignment.
    uint64_t entry;
    std::memcpy(&entry, kernel.bar(4) + kA2pOffset + 8 * i, 8);
    return entry;
}

// Adds nothing to DriverTest and only gives these tests a suite name. The fixture hands each test
// a kernel with the module already loaded, which is why some tests plug a board at once.
class ProbeTest : public DriverTest
{ };

// Runs one full cycle per image: reset, load, plug, look, unload. The DMA flag of a row decides
// the debugfs directories, the translation table and the handlers of vectors 3 and 4 together.
TEST_F(ProbeTest, EveryImageOfTheIdTableBinds)
{
    struct
    {
        uint16_t device;
        bool dma;
        // A sum of the flags 1, 2 and 4 spelled out in the message below: 0xE005 has 3 = 1 + 2,
        // 0xE305 has 5 = 1 + 4, and 0xE308 has 4 alone.
        unsigned long driverData;
    } images[] = {
        {0xE005, true, 3}, {0xE105, true, 3},  {0xE205, true, 1},
        {0xE305, true, 5}, {0xE008, false, 0}, {0xE308, false, 4},
    };
    for (const auto &image : images) {
        SCOPED_TRACE(image.device);
        // The kernel and the engine list outlive a round, so both are emptied before the next
        // image; otherwise a directory or an engine of the last board could satisfy a check.
        kernel.reset();
        engines.clear();
        ASSERT_EQ(kernel.loadModule(), 0);
        fake::PciBoard board;
        board.device = image.device;
        // No row expects this start value, so a plug that does not report its driver data cannot
        // pass by chance.
        unsigned long driverData = ~0ul;
        ASSERT_EQ(kernel.plug(board, &driverData), 0);
        EXPECT_EQ(driverData, image.driverData) << "DMA 1, port in tag 2, Brisal 4";
        EXPECT_EQ(kernel.nodeName, "nerin_pcie");
        EXPECT_TRUE(kernel.debugfsExists("nerin"));
        for (const char *dir : {"nerin/maindma", "nerin/thumbnaildma", "nerin/histogramdma", "nerin/videooncanvasdma"})
            EXPECT_EQ(kernel.debugfsExists(dir), image.dma) << dir;
        // The address translation is programmed only for images with DMA.
        EXPECT_EQ(a2pEntry(kernel, 1), image.dma ? 0x800000u : 0u);
        // Vectors 3 and 4 complete the network device's transfers on images with DMA only.
        EXPECT_EQ(kernel.irqs().at(3).handler == kernel.irqs().at(0).handler, !image.dma);
        // Vector 0 has the plain handler. Comparing with it tests both ways: equal on images
        // without DMA, different on images with it.
        EXPECT_EQ(kernel.irqs().at(4).handler == kernel.irqs().at(0).handler, !image.dma);
        kernel.unloadModule();
        // The board is still plugged when the module unloads, so unloading alone has to detach it
        // and give everything back.
        EXPECT_THAT(kernel.held(), IsEmpty());
        EXPECT_THAT(kernel.faults(), IsEmpty());
    }
}

// Follows the network device from probe to removal by the counters of its fake. The row's probe
// count, 0 or 1, scales all the other expected counts, so 0xE008 expects zero everywhere.
TEST_F(ProbeTest, ImagesWithDmaGetTheNetworkDevice)
{
    struct
    {
        uint16_t device;
        int probeResult;
        int probes;
    } cases[] = {
        {0xE005, 0, 1},
        {0xE205, 0, 1},
        {0xE205, -ENODEV, 1}, // a failed registration does not fail the probe
        {0xE008, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device << " " << c.probeResult);
        kernel.reset();
        engines.clear();
        // The fake is a global that the kernel reset is not relied on to clear; its counters and
        // its programmed result start afresh here.
        fake_net_device = {};
        fake_net_device.probe_result = c.probeResult;
        ASSERT_EQ(kernel.loadModule(), 0);
        fake::PciBoard board;
        board.device = c.device;
        ASSERT_EQ(kernel.plug(board), 0);
        EXPECT_EQ(fake_net_device.probes, c.probes);
        if (c.probes) {
            // The network device is given the same board record that the interrupt handlers get as
            // their cookie.
            EXPECT_EQ(static_cast<void *>(fake_net_device.board), kernel.irqs().at(0).cookie);
        }
        // Vector 3 is raised once and vector 4 twice, so swapped completions would count 2 and 1
        // instead of 1 and 2.
        ASSERT_TRUE(kernel.raiseVector(3));
        ASSERT_TRUE(kernel.raiseVector(4));
        ASSERT_TRUE(kernel.raiseVector(4));
        EXPECT_EQ(fake_net_device.rx_completes, c.probes);
        EXPECT_EQ(fake_net_device.tx_completes, 2 * c.probes);
        kernel.unloadModule();
        // The removal count equals the probe count in the -ENODEV row too: the driver calls remove
        // even after a registration that failed.
        EXPECT_EQ(fake_net_device.removes, c.probes);
        EXPECT_THAT(kernel.held(), IsEmpty());
    }
    // The last rows leave counts in the global, which must not reach another test.
    fake_net_device = {};
}

// Compares the directories as a list, not a set, so a changed order fails just as a missing tree
// does. The image without DMA lacks the first four trees and keeps the rest in the same order.
TEST_F(ProbeTest, DiagnosticsTreesInTheirOrder)
{
    struct
    {
        uint16_t device;
        std::vector<std::string> trees;
    } images[] = {
        {0xE005,
         {"maindma", "thumbnaildma", "histogramdma", "videooncanvasdma", "10g", "xcvr", "scheduler", "hdmi", "hdmi_gvi",
          "sdi_mra"}},
        {0xE308, {"10g", "xcvr", "scheduler", "hdmi", "hdmi_gvi", "sdi_mra"}},
    };
    for (const auto &image : images) {
        SCOPED_TRACE(image.device);
        kernel.reset();
        engines.clear();
        ASSERT_EQ(kernel.loadModule(), 0);
        ASSERT_EQ(plugBoard(image.device), 0);
        std::vector<std::string> trees;
        for (const std::string &path : kernel.debugfsPaths()) {
            // The prefix is 6 characters long, so a search for a slash from there on keeps direct
            // children only: nerin/maindma stays, while a path below nerin/maindma has a second
            // slash and drops out.
            if (path.rfind("nerin/", 0) == 0 && path.find('/', 6) == std::string::npos)
                trees.push_back(path.substr(6));
        }
        EXPECT_EQ(trees, image.trees);
        kernel.unloadModule();
    }
    // The loop ends with the module unloaded; this returns to the loaded state in which the test
    // began.
    ASSERT_EQ(kernel.loadModule(), 0);
}

// Vendor and device must both match. The first board has an unknown device number, the second a
// known one under another vendor.
TEST_F(ProbeTest, OtherDevicesAreNotBound)
{
    fake::PciBoard board;
    board.device = 0xE006;
    EXPECT_EQ(kernel.plug(board), -ENODEV);
    board.device = 0xE005;
    board.vendor = 0x8086;
    EXPECT_EQ(kernel.plug(board), -ENODEV);
}

// Checks the names of all 32 vectors in vector order, then how many different handlers stand
// behind them. Vectors 2, 3, 4 and 26 to 28 are the ones with a DMA name, and they account for six
// of the seven handlers.
TEST_F(ProbeTest, EveryGrantedVectorGetsItsNameAndHandler)
{
    ASSERT_EQ(plugBoard(0xE005), 0);
    std::vector<std::string> names;
    for (const auto &[vector, irq] : kernel.irqs())
        names.push_back(irq.name);
    const char *def = "nerin-def";
    const char *txbufRd = "nerin-eth-10G-txbuf-rd";
    const char *mac = "nerin-eth-10G-mac";
    const char *hw = "nerin-eth-hw";
    EXPECT_THAT(names,
                ElementsAre("nerin-pcie", def, "nerin-main-dma", "nerin-eth-10G-rx-dma", "nerin-eth-10G-tx-dma",
                            "nerin-eth-10G-rxbuf", txbufRd, txbufRd, txbufRd, txbufRd, def, mac, mac, mac, mac,
                            "nerin-eth-10G-txbuf-wr", def, def, "nerin-eth-1G", "nerin-eth-1G", "nerin-eth-1G", hw, hw,
                            hw, hw, hw, "nerin-thumbnail-dma", "nerin-histogram-dma", "nerin-video-on-canvas-dma", def,
                            def, def));
    // A set folds vectors that share a handler into one entry: one plain handler, one for the main
    // DMA, two for the network and three for pushes make 7.
    std::set<irq_handler_t> handlers;
    for (const auto &[vector, irq] : kernel.irqs()) {
        handlers.insert(irq.handler);
        EXPECT_EQ(irq.cookie, kernel.irqs().at(0).cookie) << "every handler gets the device record";
    }
    EXPECT_EQ(handlers.size(), 7u) << "plain, main DMA, network RX and TX, and three push handlers";
    // Vectors 26 and 27 are the thumbnail and histogram ones in the list above.
    EXPECT_NE(kernel.irqs().at(26).handler, kernel.irqs().at(27).handler);
}

// With a single vector granted, only vector 0 is set up, and the probe still goes through to the
// character device.
TEST_F(ProbeTest, AnyNumberOfVectorsFromOneIsAccepted)
{
    fake::PciBoard board;
    board.msixVectors = 1;
    ASSERT_EQ(plugBoard(board), 0);
    ASSERT_EQ(kernel.irqs().size(), 1u);
    EXPECT_EQ(kernel.irqs().at(0).name, "nerin-pcie");
    EXPECT_TRUE(kernel.registeredCdev());
}

// Zero vectors is the lower limit that AnyNumberOfVectorsFromOneIsAccepted stays above. The probe
// has to return what it had taken before this step, and no character device may appear.
TEST_F(ProbeTest, NoVectorFailsTheProbeAndUndoesIt)
{
    fake::PciBoard board;
    board.msixVectors = 0;
    EXPECT_EQ(plugBoard(board), -1);
    EXPECT_TRUE(kernel.logged("error allocating interrupt vectors\n"));
    EXPECT_THAT(kernel.held(), IsEmpty());
    EXPECT_EQ(kernel.registeredCdev(), nullptr);
}

// Splits the kernel's event log into what was acquired and what was released, and wants the second
// list to be the first one backwards. If probe takes A, B, C, removal must release C, B, A.
TEST_F(ProbeTest, RemoveUndoesProbeInReverseOrder)
{
    ASSERT_EQ(plugBoard(0xE005), 0);
    kernel.unplug();
    EXPECT_THAT(kernel.held(), IsEmpty());
    // Debugfs removes a tree in its own order; only its root counts here. The records of its files
    // go after it.
    const std::set<std::string> records = diagnosticsRecords(kernel.events());
    // An empty set would make the next check pass without having looked at anything.
    EXPECT_FALSE(records.empty());
    EXPECT_TRUE(recordsReleasedAfterTheTree(kernel.events(), records));
    std::vector<std::string> acquired;
    std::vector<std::string> released;
    for (const std::string &event : kernel.events()) {
        // The first character of an event tells acquiring (+) from releasing; the rest names the
        // object, so both events of one object carry equal text.
        std::string object = event.substr(1);
        if ((object.rfind("debugfs ", 0) == 0 && object != "debugfs nerin") || object == "driver" ||
            records.count(object))
            continue;
        (event[0] == '+' ? acquired : released).push_back(object);
    }
    std::reverse(acquired.begin(), acquired.end());
    // The sizes must agree first, because mismatch walks the second list for as long as the first
    // one lasts and would run past a shorter one.
    ASSERT_EQ(released.size(), acquired.size());
    auto [release, acquire] = std::mismatch(released.begin(), released.end(), acquired.begin());
    // Both iterators are dereferenced only in the failure message, which is built only when a
    // difference was found, so neither is at its end then.
    EXPECT_TRUE(release == released.end())
        << "release #" << (release - released.begin()) << " is " << *release << ", reverse order wants " << *acquire;
}

// The simulated engines live on in the fixture after the unplug, so their recorded register writes
// can still be read.
TEST_F(ProbeTest, RemoveStopsEveryEngineBeforeItsDescriptorsGo)
{
    ASSERT_EQ(plugBoard(0xE005), 0);
    kernel.unplug();
    for (auto &engine : engines) {
        // One write with the reset bit among all the recorded ones is enough; other bits in the
        // same word do not matter.
        const auto &writes = engine->prefetcherControlWrites();
        EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [](uint32_t v) { return v & MSGDMA_PCTRL_RESET; }))
            << "prefetcher reset at removal";
    }
}

// Fails each fallible call of a good probe in turn: the probe either fails and leaves nothing
// behind, or binds without the failed part and removal leaves nothing behind.
TEST_F(ProbeTest, AFailureAtAnyStepLeavesNothingBehind)
{
    // One image with DMA and one without, since the two take different paths through the probe and
    // make different calls.
    for (uint16_t device : {0xE005, 0xE008}) {
        kernel.reset();
        ASSERT_EQ(kernel.loadModule(), 0);
        fake::PciBoard board;
        board.device = device;
        // This undisturbed probe is a rehearsal: it records, in order, each call that could fail,
        // and the loop below then fails them one by one.
        ASSERT_EQ(kernel.plug(board), 0);
        std::vector<std::string> calls = kernel.fallibleCalls();
        int failedProbes = 0;
        for (size_t i = 0; i < calls.size(); i++) {
            // Counts the equal names before call i, which gives its number from 0. With the calls
            // kzalloc, pci_request_region, kzalloc, index 2 yields kzalloc number 1, the second
            // one.
            int occurrence = static_cast<int>(std::count(calls.begin(), calls.begin() + i, calls[i]));
            SCOPED_TRACE(std::to_string(device) + ": " + calls[i] + " #" + std::to_string(occurrence));
            kernel.reset();
            ASSERT_EQ(kernel.loadModule(), 0);
            // Armed after the module has loaded, so the failure can only strike from the plug on.
            kernel.failCall(calls[i], occurrence);
            int result = kernel.plug(board);
            // Only a failed probe must be bare at once. A board that bound without the failed part
            // still holds resources until the unload below.
            if (result != 0) {
                failedProbes++;
                EXPECT_EQ(kernel.registeredCdev(), nullptr);
                EXPECT_THAT(kernel.held(), IsEmpty());
            }
            kernel.unloadModule();
            EXPECT_THAT(kernel.held(), IsEmpty());
            EXPECT_THAT(kernel.faults(), IsEmpty());
        }
        // Guards the loop itself: if the failures were never injected, all probes would succeed
        // and the checks above would prove little. The count starts at 0 for each image, so each
        // needs at least six.
        EXPECT_GT(failedProbes, 5);
    }
}

// Pins calls whose failure costs one feature but not the board.
// AFailureAtAnyStepLeavesNothingBehind accepts either outcome; here the plug must return 0.
TEST_F(ProbeTest, FailuresThatDoNotFailTheProbe)
{
    struct
    {
        const char *call;
        // Counted from 0, so 2 is the third call of that name and 3 the fourth. Adding or moving
        // such a call in the probe shifts these numbers.
        int occurrence;
        // A debugfs path that must be absent because of the failure, or null where no path shows
        // it.
        const char *missingPath;
    } cases[] = {
        {"debugfs_create_dir", 0, "nerin"},
        {"pci_request_region", 2, nullptr}, // BAR 3 stays unmapped
        {"kzalloc", 3, "nerin/thumbnaildma"}, // the first push engine's handle: no asynchronous push
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        kernel.reset();
        ASSERT_EQ(kernel.loadModule(), 0);
        kernel.failCall(c.call, c.occurrence);
        ASSERT_EQ(kernel.plug(fake::PciBoard()), 0);
        EXPECT_TRUE(kernel.registeredCdev());
        if (c.missingPath) {
            EXPECT_FALSE(kernel.debugfsExists(c.missingPath));
        }
        kernel.unloadModule();
        EXPECT_THAT(kernel.held(), IsEmpty());
    }
}

// Takes one BAR away or shortens it and checks that the probe still succeeds, while requests
// depending on that BAR are refused. DMA needs BAR 0 in full length and BAR 4; without BAR 2 it
// still works.
TEST_F(ProbeTest, NothingIsBuiltInABarThatIsNotMapped)
{
    struct
    {
        const char *name;
        int bar;
        uint64_t length; // 0: the BAR is absent
        bool dma;
    } cases[] = {
        {"no BAR 0", 0, 0, false},
        {"short BAR 0", 0, 64 << 10, false},
        {"no BAR 4", 4, 0, false},
        {"no BAR 2", 2, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kernel.reset();
        engines.clear();
        files.clear();
        ASSERT_EQ(kernel.loadModule(), 0);
        fake::PciBoard board;
        // Only the BAR under test changes; the others keep the lengths of the default board.
        board.barLength[c.bar] = c.length;
        ASSERT_EQ(plugBoard(board), 0);
        EXPECT_EQ(kernel.debugfsExists("nerin/maindma"), c.dma);
        EXPECT_EQ(kernel.logged("running without DMA"), !c.dma);
        // A file can hold one resource, so each of the three requests gets a file of its own.
        fake::OpenFile &dma = open();
        EXPECT_EQ(request(dma, dmaRequest(4096)), c.dma ? 0 : -1);
        fake::OpenFile &ring = open();
        EXPECT_EQ(request(ring, ringRequest(0, 4096, 2)), c.dma ? 0 : -1);
        fake::OpenFile &window = open();
        // A window depends on its own BAR alone. The 64 KiB BAR 0 is too short for DMA, yet still
        // grants the first 0x100 bytes.
        EXPECT_EQ(request(window, windowRequest(c.bar, 0, 0x100)), c.length ? 0 : -1);
        // The open files go before the module, so that held() below counts nothing on their
        // behalf.
        files.clear();
        kernel.unloadModule();
        EXPECT_THAT(kernel.held(), IsEmpty());
        EXPECT_THAT(kernel.faults(), IsEmpty());
    }
}

// Ties the DMA mask to the table. Entry i holds i times 0x800000 (8 MiB): entry 511 is 0xFF800000,
// and 512 entries of 8 MiB make the 4 GiB that a 32-bit mask reaches.
TEST_F(ProbeTest, DmaStaysInsideWhatTheAddressTranslationMaps)
{
    ASSERT_EQ(plugBoard(0xE005), 0);
    EXPECT_EQ(kernel.dmaMask(), 0xFFFFFFFFull) << "the table maps the first 4 GiB one to one";
    EXPECT_EQ(a2pEntry(kernel, 0), 0u);
    EXPECT_EQ(a2pEntry(kernel, 1), 0x800000u);
    EXPECT_EQ(a2pEntry(kernel, 511), 0xFF800000u);
}

// An image without DMA must leave the mask alone.
TEST_F(ProbeTest, ImagesWithoutDmaSetNoDmaMask)
{
    // Starting from 0 makes any mask the driver might set visible; the list of calls below also
    // rules out an attempt that changed nothing.
    kernel.setDmaMask(0);
    ASSERT_EQ(plugBoard(0xE008), 0);
    EXPECT_EQ(kernel.dmaMask(), 0u);
    EXPECT_THAT(kernel.fallibleCalls(), Not(Contains("dma_set_mask_and_coherent")));
}

// The call fails every time, not just once, so trying again with a different mask would not rescue
// the probe either.
TEST_F(ProbeTest, AMaskThatCannotBeSetFailsTheProbe)
{
    kernel.failAlways("dma_set_mask_and_coherent");
    EXPECT_EQ(plugBoard(0xE005), -1);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: no suitable DMA available.\n"));
    EXPECT_THAT(kernel.held(), IsEmpty());
}

// Debugfs serves diagnostics only; a kernel without it costs a log line, not the board.
TEST_F(ProbeTest, WithoutDebugfsTheBoardStillBinds)
{
    kernel.debugfsPresent = false;
    ASSERT_EQ(plugBoard(0xE005), 0);
    EXPECT_TRUE(kernel.logged("no debugfs support, skipping interface\n"));
    EXPECT_TRUE(kernel.registeredCdev());
}

// The fixture's module has to go first, so that the load under test is a fresh registration.
TEST_F(ProbeTest, ModuleLoadFailsWhenTheDriverCannotRegister)
{
    kernel.unloadModule();
    kernel.failCall("pci_register_driver");
    // EBUSY is 16, the number that the log line below prints with its sign.
    EXPECT_EQ(kernel.loadModule(), -EBUSY);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: PCI device register ret -16.\n"));
}

// One host set-up and what the probe must make of it.
struct RouteCase
{
    const char *name;
    cpuinfo_x86 cpu;
    // Configuration registers by offset, as they stand before the probe. An empty map leaves all
    // pairs free.
    std::map<int, uint32_t> addressMap;
    // The position in the list is the resource number, which is why gaps have to be written out as
    // kMissing.
    std::vector<resource> busResources;
    int probe;
    // Offset and value of each register write, in the order expected. Empty means that the driver
    // must not write at all.
    std::vector<std::pair<int, uint32_t>> writes;
    // A log line that must appear, or null when none is checked.
    const char *message;
};

constexpr unsigned long kMem = IORESOURCE_MEM;
constexpr unsigned long kPrefetchable = IORESOURCE_MEM | IORESOURCE_PREFETCH;
// The bridge window that most rows route, 128 MiB long. It appears in the registers shifted right
// by 8 bits: base 0x00F00003, limit 0x00F7FF00.
const resource kWindow{0xF0000000, 0xF7FFFFFF, kMem};
// A resource number with nothing behind it.
const resource kMissing{0, 0, 0};

// Pair i of the address map: base register at 0x80 + 8 i, limit register 4 above.
std::map<int, uint32_t> pairsInUse(std::initializer_list<int> pairs)
{
    // Fills the named pairs with small ranges well below kWindow, so they occupy a slot without
    // covering the window.
    std::map<int, uint32_t> map;
    for (int i : pairs) {
        // Pair 1 becomes 0x00110003 at 0x88 and 0x00110000 at 0x8C. A base that is in use has 3 in
        // its low bits, as the bases the driver writes do.
        map[0x80 + 8 * i] = 0x00100003 + (i << 16);
        map[0x84 + 8 * i] = 0x00100000 + (i << 16);
    }
    return map;
}

// Walks through the processor check, the search for the window and the search for a free register
// pair. Rows without a message expect the probe to succeed, with or without writes.
TEST_F(ProbeTest, AmdFamily16hRoutesTheBridgeWindow)
{
    // The fields are family, vendor and model. Family 0x16 is routed for models 0x00 and 0x30,
    // while model 0x10 is left alone.
    const cpuinfo_x86 kabini{0x16, X86_VENDOR_AMD, 0x00};
    const cpuinfo_x86 mullins{0x16, X86_VENDOR_AMD, 0x30};
    std::map<int, uint32_t> routed = pairsInUse({0});
    routed[0x88] = 0x00F00003; // already covers 0xF0000000 to 0xF7FFFFFF, e.g. from an earlier load
    routed[0x8C] = 0x00F7FF00;
    // All twelve pairs, from register 0x80 up to the last limit at 0xDC, so the search finds no
    // room.
    std::map<int, uint32_t> full = pairsInUse({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // The expected writes put the limit before the base of the same pair. The free pair decides
    // the offsets: with pairs 0 and 1 taken, pair 2 gives 0x90 for the base and 0x94 for the
    // limit.
    const RouteCase cases[] = {
        {"Intel host", {6, X86_VENDOR_INTEL, 0x55}, {}, {kWindow}, 0, {}, nullptr},
        {"AMD of another model", {0x16, X86_VENDOR_AMD, 0x10}, {}, {kWindow}, 0, {}, nullptr},
        {"AMD of another family", {0x15, X86_VENDOR_AMD, 0x30}, {}, {kWindow}, 0, {}, nullptr},
        {"first free pair", kabini, {}, {kWindow}, 0, {{0x84, 0x00F7FF00}, {0x80, 0x00F00003}}, nullptr},
        {"pairs 0 and 1 in use",
         mullins,
         pairsInUse({0, 1}),
         {kWindow},
         0,
         {{0x94, 0x00F7FF00}, {0x90, 0x00F00003}},
         nullptr},
        {"already routed", mullins, routed, {kWindow}, 0, {}, nullptr},
        {"missing numbers below four are skipped",
         kabini,
         {},
         {kMissing, kMissing, kWindow},
         0,
         {{0x84, 0x00F7FF00}, {0x80, 0x00F00003}},
         nullptr},
        {"the last non-prefetchable window counts",
         kabini,
         {},
         {{0xE0000000, 0xE00FFFFF, kMem}, {0xC0000000, 0xCFFFFFFF, kPrefetchable}, kWindow},
         0,
         {{0x84, 0x00F7FF00}, {0x80, 0x00F00003}},
         nullptr},
        {"the list ends at a missing number from four on",
         kabini,
         {},
         {kWindow, kMissing, kMissing, kMissing, kMissing, {0xE0000000, 0xE00FFFFF, kMem}},
         0,
         {{0x84, 0x00F7FF00}, {0x80, 0x00F00003}},
         nullptr},
        {"no free pair", kabini, full, {kWindow}, -1, {}, "nerin_pcie Error: unable to find free slot in MMIO table\n"},
        {"only prefetchable windows",
         kabini,
         {},
         {{0xC0000000, 0xCFFFFFFF, kPrefetchable}},
         -1,
         {},
         "nerin_pcie Error: unable to find bridge window start/end\n"},
    };
    for (const RouteCase &c : cases) {
        SCOPED_TRACE(c.name);
        kernel.reset();
        ASSERT_EQ(kernel.loadModule(), 0);
        // The processor and the address map must be in place before the plug, because routing
        // happens during the probe.
        boot_cpu_data = c.cpu;
        kernel.addressMap = c.addressMap;
        fake::PciBoard board;
        board.busResources = c.busResources;
        EXPECT_EQ(kernel.plug(board), c.probe);
        // Comparing the whole list also proves that the rows with no writes left the registers
        // untouched.
        EXPECT_EQ(kernel.addressMapWrites, c.writes);
        if (c.message) {
            EXPECT_TRUE(kernel.logged(c.message)) << kernel.logText();
        }
        kernel.unloadModule();
        EXPECT_THAT(kernel.held(), IsEmpty());
    }
}

// Two failures of the register access itself, one after the other on the same kernel.
TEST_F(ProbeTest, RoutingFailsWithoutBusZeroOrItsConfigurationSpace)
{
    // Any processor outside the routed models would skip this code and bind the board normally.
    boot_cpu_data = cpuinfo_x86{0x16, X86_VENDOR_AMD, 0x30};
    kernel.hasBus0 = false;
    EXPECT_EQ(kernel.plug(fake::PciBoard()), -1);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: failed to get MMIO bus.\n"));

    // With the bus back, the second probe gets past the first error and reaches the reading of the
    // table.
    kernel.hasBus0 = true;
    // Counted from 0, this is the sixth read, so the scan fails after it has begun and not at its
    // first register.
    kernel.failCall("pci_bus_read_config_dword", 5);
    EXPECT_EQ(kernel.plug(fake::PciBoard()), -1);
    EXPECT_TRUE(kernel.logged("nerin_pcie Error: unable to read MMIO table\n"));
    EXPECT_THAT(kernel.held(), IsEmpty());
}

} // namespace
