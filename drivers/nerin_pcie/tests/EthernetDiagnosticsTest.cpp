// The "10g" diagnostics tree of both board variants and the files of every Ethernet pipeline
// component, against the simulated unit's component models in BAR 2.

#include "DiagnosticsFixture.h"
#include "hardware_simulation/blocks/EthernetComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using Simulation::EthernetComponent;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using Names = std::vector<std::string>;

// These name lists feed sorted sets, so their order carries no meaning. A name that is absent or
// extra here makes EachVariantGetsItsTree fail for the variants that have such a component.
const Names kDeserializerFiles = {"invalid_in", "invalid_out", "invalid_lt", "dmas", "frames",
                                  "dbg0",       "dbg1",        "dbg2",       "dbg3"};
const Names kSerializerFiles = {"eth_start", "eth_term", "eth_err", "dma_start", "dma_term", "dbg0",
                                "dbg1",      "dbg2",     "dbg3",    "fifo",      "ctrl0"};
const Names kMacFiles = {"locked_phy", "locked_rx", "locked_tx", "link_fault",  "status",    "ctrl",     "preset_3220",
                         "preset_ifg", "rx_start",  "rx_err",    "rx_term",     "rx_drop",   "tx_start", "tx_err",
                         "tx_term",    "lf_local",  "lf_remote", "lf_linkintr", "dbg_rx0",   "dbg_rx1",  "dbg_rx2",
                         "dbg_rx3",    "dbg_tx0",   "dbg_tx1",   "dbg_tx2",     "3220_usedw"};
const Names kInspectorFiles = {"expected_tag",   "expected_zorvin", "unexpected", "cnt_inspected",
                               "cnt_unexpected", "cnt_start",       "cnt_term",   "ctrl1"};
const Names kTaggerFiles = {"tag_8021ad", "tag_8021q", "ctrl0", "cnt_started", "cnt_terminated"};
const Names kStripperFiles = {"ctrl0", "cnt_inspected", "cnt_unexpected"};
const Names kPadderFiles = {"dbg0_adj64", "dbg1_adj68", "start", "term"};
const Names kSnooperFiles = {"ctrl0", "main_start", "main_term", "snooped_start", "snooped_term", "snooped_err"};

// The files that take writes, by the directory kind that holds them.
const std::set<std::string> kWritable = {"serializer/ctrl0", "mac/ctrl",          "mac/preset_3220",
                                         "mac/preset_ifg",   "insp/expected_tag", "insp/expected_zorvin",
                                         "insp/unexpected",  "tag/tag_8021ad",    "tag/tag_8021q",
                                         "tag/ctrl0",        "strip/ctrl0",       "snooper/ctrl0"};

// Ties a debugfs directory to the register window behind it. The window runs from offset up to,
// but not including, offset + EthernetComponent::bytes(kind), and
// EveryFileReadsOnlyItsOwnComponent holds each file to it.
struct Component
{
    std::string dir; // below nerin/10g
    EthernetComponent::Kind kind;
    uint64_t offset;
};

// Adds the directory as well as its files, because the simulated kernel lists directories among
// its paths. Parents of dir are not added: the callers insert those themselves.
void addFiles(std::set<std::string> &paths, const std::string &dir, const Names &files)
{
    paths.insert(dir);
    for (const std::string &file : files)
        paths.insert(dir + "/" + file);
}

// One side of a buffer is single and the other has a directory per channel. A transmit buffer has
// one writer and numbered readers, a receive buffer the reverse. Only the numbered side has a fifo
// file. With transmit and 4 channels this gives the directory itself, writer with 3 files and
// reader0 to reader3 with 4 files each: 1 + 4 + 20 = 25 paths.
void addBuffer(std::set<std::string> &paths, const std::string &dir, bool transmit, unsigned channels)
{
    paths.insert(dir);
    addFiles(paths, dir + (transmit ? "/writer" : "/reader"),
             transmit ? Names{"start", "term", "stall"} : Names{"start", "term", "drop"});
    for (unsigned i = 0; i < channels; i++)
        addFiles(paths, dir + (transmit ? "/reader" : "/writer") + std::to_string(i),
                 transmit ? Names{"start", "term", "stall", "fifo"} : Names{"start", "term", "drop", "abort", "fifo"});
}

// The full expected set for the single-port variant. The deserializer and serializer lie directly
// below 10g, everything else below brisal.
std::set<std::string> brisalTree()
{
    std::set<std::string> paths = {"nerin/10g", "nerin/10g/brisal"};
    addFiles(paths, "nerin/10g/deserializer", kDeserializerFiles);
    addFiles(paths, "nerin/10g/serializer", kSerializerFiles);
    addFiles(paths, "nerin/10g/brisal/mac", kMacFiles);
    addBuffer(paths, "nerin/10g/brisal/rxbuf", false, 1);
    addBuffer(paths, "nerin/10g/brisal/txbuf", true, 1);
    addFiles(paths, "nerin/10g/brisal/tx_pad", kPadderFiles);
    return paths;
}

std::set<std::string> ostrelTree()
{
    // The directories that hold only other directories or the mux files are entered by hand, since
    // addFiles knows nothing of parents.
    std::set<std::string> paths = {"nerin/10g", "nerin/10g/ostrel", "nerin/10g/ostrel/redundancy"};
    addFiles(paths, "nerin/10g/deserializer", kDeserializerFiles);
    addFiles(paths, "nerin/10g/serializer", kSerializerFiles);
    addFiles(paths, "nerin/10g/ostrel/tx_insp", kInspectorFiles);
    addFiles(paths, "nerin/10g/ostrel/tx_strip", kStripperFiles);
    addFiles(paths, "nerin/10g/ostrel/tx_pad", kPadderFiles);
    addBuffer(paths, "nerin/10g/ostrel/txbuf", true, 4);
    addBuffer(paths, "nerin/10g/ostrel/rxbuf", false, 4);
    for (int port = 0; port < 4; port++) {
        const std::string dir = "nerin/10g/ostrel/port" + std::to_string(port);
        paths.insert(dir);
        addFiles(paths, dir + "/mac", kMacFiles);
        addFiles(paths, dir + "/rx_insp", kInspectorFiles);
        addFiles(paths, dir + "/rx_tag", kTaggerFiles);
    }
    // The multiplexers have no directory of their own. mux01 and mux01_override are two files that
    // lie directly in redundancy, so they go in as plain paths.
    for (const char *pair : {"01", "23"}) {
        addFiles(paths, std::string("nerin/10g/ostrel/redundancy/snooper") + pair, kSnooperFiles);
        paths.insert(std::string("nerin/10g/ostrel/redundancy/mux") + pair);
        paths.insert(std::string("nerin/10g/ostrel/redundancy/mux") + pair + "_override");
    }
    return paths;
}

// Where each directory's component lies in BAR 2.
std::vector<Component> components(bool brisal)
{
    using Kind = EthernetComponent::Kind;
    // Both variants share these two components, at the same offsets.
    std::vector<Component> list = {{"deserializer", Kind::Deserializer, 0x800080},
                                   {"serializer", Kind::Serializer, 0x8000C0}};
    if (brisal) {
        list.insert(list.end(),
                    {{"brisal/mac", Kind::Mac, 0x1000000},
                     {"brisal/rxbuf", Kind::ReceiveBuffer, 0x1000400},
                     {"brisal/txbuf", Kind::TransmitBuffer, 0x1000800},
                     {"brisal/tx_pad", Kind::Padder, 0x1000C00}});
        return list;
    }
    // The mux entries name a file rather than a directory. The test that uses this list accepts
    // the exact path and the same path with "_override" for them.
    list.insert(list.end(),
                {{"ostrel/tx_insp", Kind::Inspector, 0x800},
                 {"ostrel/tx_strip", Kind::Stripper, 0x880},
                 {"ostrel/tx_pad", Kind::Padder, 0x900},
                 {"ostrel/txbuf", Kind::TransmitBuffer, 0x0},
                 {"ostrel/rxbuf", Kind::ReceiveBuffer, 0x400},
                 {"ostrel/redundancy/snooper01", Kind::Snooper, 0x1000},
                 {"ostrel/redundancy/mux01", Kind::Multiplexer, 0x1100},
                 {"ostrel/redundancy/snooper23", Kind::Snooper, 0x1040},
                 {"ostrel/redundancy/mux23", Kind::Multiplexer, 0x1120}});
    for (uint64_t port = 0; port < 4; port++) {
        const std::string dir = "ostrel/port" + std::to_string(port);
        // Each port takes a stride of 0x100000, and port 0 starts one stride up. Port 2 has its
        // MAC at 0x300000, its inspector at 0x301000 and its tagger at 0x301080.
        const uint64_t mac = 0x100000 * (port + 1);
        list.insert(list.end(),
                    {{dir + "/mac", Kind::Mac, mac},
                     {dir + "/rx_insp", Kind::Inspector, mac + 0x1000},
                     {dir + "/rx_tag", Kind::Tagger, mac + 0x1080}});
    }
    return list;
}

// Adds shorthands to the diagnostics fixture: paths are given relative to nerin/10g, and component
// models by their offset in BAR 2.
class EthernetDiagnosticsTest : public DiagnosticsTest
{
protected:
    // Collects the live debugfs paths that start with nerin/10g, the root directory included. The
    // set sorts them, so they compare directly with the expected trees.
    std::set<std::string> tenGigPaths() const
    {
        std::set<std::string> paths;
        for (const std::string &path : kernel.debugfsPaths()) {
            if (path.rfind("nerin/10g", 0) == 0)
                paths.insert(path);
        }
        return paths;
    }
    std::shared_ptr<EthernetComponent> component(uint64_t offset) { return block<EthernetComponent>(2, offset); }
    std::string read(const std::string &file, size_t count = 4096)
    {
        return diagText(kernel.debugfsRead("nerin/10g/" + file, count));
    }
    ssize_t write(const std::string &file, const std::string &data)
    {
        return kernel.debugfsWrite("nerin/10g/" + file, data);
    }
    // Answers for the time since the access log was last cleared and clears it again, so each call
    // covers only what happened after the one before.
    bool registersTouched()
    {
        bool touched = !accesses().empty();
        board().log().clear();
        return touched;
    }
};

// Plugs every device id in turn and compares its complete tree, so a superfluous path fails as
// much as an absent one. After the unload the ledger of held objects must be empty, which shows
// that whatever was allocated for the files went with the board.
TEST_F(EthernetDiagnosticsTest, EachVariantGetsItsTree)
{
    struct
    {
        uint16_t device;
        std::set<std::string> tree;
    } variants[] = {{0xE308, brisalTree()}, {0xE305, brisalTree()}, {0xE005, ostrelTree()},
                    {0xE105, ostrelTree()}, {0xE205, ostrelTree()}, {0xE008, ostrelTree()}};
    for (const auto &variant : variants) {
        SCOPED_TRACE(variant.device);
        // The reset unloads a module that is still loaded and wipes the whole simulated kernel, so
        // each round starts with its own load and probe.
        kernel.reset();
        engines.clear();
        ASSERT_EQ(kernel.loadModule(), 0);
        ASSERT_EQ(plugSimulated(variant.device), 0);
        std::set<std::string> paths = tenGigPaths();
        // Both sides come out of sorted sets, so the element-by-element comparison does not depend
        // on the order in which the driver creates files.
        EXPECT_THAT(std::vector<std::string>(paths.begin(), paths.end()),
                    ElementsAreArray(std::vector<std::string>(variant.tree.begin(), variant.tree.end())));
        kernel.unloadModule();
        EXPECT_THAT(kernel.held(), IsEmpty()) << "records of the files outlived the board";
        // Removes the handlers that the board model registered with the kernel, so that nothing
        // calls into it in the next round.
        kernel.forget(simulated.get());
    }
    // The loop leaves the module unloaded, while the fixture stands for a loaded driver.
    ASSERT_EQ(kernel.loadModule(), 0);
}

// Writable files must have mode 0600 and all others 0444. The directory name is first reduced to a
// kind, so that tx_insp and rx_insp share the "insp" entries of kWritable.
TEST_F(EthernetDiagnosticsTest, WritableFilesAreForTheOwnerOnly)
{
    ASSERT_EQ(plugSimulated(0xE005), 0);
    std::map<std::string, std::string> kindOf = {
        {"serializer", "serializer"}, {"mac", "mac"},          {"tx_insp", "insp"},
        {"rx_insp", "insp"},          {"rx_tag", "tag"},       {"tx_strip", "strip"},
        {"snooper01", "snooper"},     {"snooper23", "snooper"}};
    for (const std::string &path : tenGigPaths()) {
        if (kernel.debugfsMode(path) == 0)
            continue; // a directory
        const size_t slash = path.rfind('/');
        const std::string file = path.substr(slash + 1);
        // Takes the last directory of the path: for nerin/10g/ostrel/port0/mac/ctrl the file is
        // "ctrl" and this is "mac".
        const std::string dir = path.substr(path.rfind('/', slash - 1) + 1, slash - path.rfind('/', slash - 1) - 1);
        // A directory without a kind yields an empty one, and a key such as "/start" is not in the
        // set, so its files count as read-only. The mux files lie in redundancy, which has no
        // kind, and are recognised by their name.
        const bool writable = kWritable.count(kindOf[dir] + "/" + file) || file.rfind("mux", 0) == 0;
        EXPECT_EQ(kernel.debugfsMode(path), writable ? 0600 : 0444) << path;
    }
}

// Reads each file by itself and checks every BAR 2 offset it touched against its component's
// window. A wrong base address or a register of a neighbour shows up here even when the text would
// look plausible.
TEST_F(EthernetDiagnosticsTest, EveryFileReadsOnlyItsOwnComponent)
{
    for (bool brisal : {true, false}) {
        SCOPED_TRACE(brisal ? "Brisal" : "Ostrel");
        kernel.reset();
        engines.clear();
        ASSERT_EQ(kernel.loadModule(), 0);
        ASSERT_EQ(plugSimulated(brisal ? 0xE308 : 0xE005), 0);
        for (const Component &c : components(brisal)) {
            for (const std::string &path : tenGigPaths()) {
                const std::string prefix = "nerin/10g/" + c.dir;
                if (path.rfind(prefix, 0) != 0 || kernel.debugfsMode(path) == 0)
                    continue;
                // A matching prefix is not enough: the path must end there, go on with a slash, or
                // go on with exactly "_override". This pairs mux01_override with the window of
                // mux01 and keeps out names that merely begin alike.
                if (path.size() > prefix.size() && path[prefix.size()] != '/' &&
                    path.compare(prefix.size(), std::string::npos, "_override") != 0)
                    continue;
                // Cleared right before the read, so that the offsets below belong to this one
                // file.
                board().log().clear();
                kernel.debugfsRead(path, 256);
                std::vector<uint64_t> reads = readOffsets(2);
                // Without this check a file that answers from a cached value would pass, because
                // the loop over its offsets would have nothing to look at.
                EXPECT_FALSE(reads.empty()) << path << " read nothing of its component";
                for (uint64_t offset : reads)
                    EXPECT_TRUE(offset >= c.offset && offset < c.offset + EthernetComponent::bytes(c.kind))
                        << path << " read 0x" << std::hex << offset;
            }
        }
        kernel.unloadModule();
        kernel.forget(simulated.get());
    }
    ASSERT_EQ(kernel.loadModule(), 0);
}

// Checks the port stride with fixed numbers instead of the table above: lf_local is register 0x38
// of the MAC at 0x300000, and ctrl0 is register 0 of the tagger at 0x301080. One register read per
// file is expected, in this order.
TEST_F(EthernetDiagnosticsTest, PortTwoOfOstrelLiesAtItsOffsets)
{
    ASSERT_EQ(plugSimulated(0xE005), 0);
    read("ostrel/port2/mac/lf_local");
    read("ostrel/port2/rx_tag/ctrl0");
    EXPECT_THAT(readOffsets(2), ElementsAre(0x300038, 0x301080));
}

// The status register at 0 holds the flags of all readers: empty at bit r, full at bit 4 + r, and
// the map in the upper 16 bits. For reader 2 those are bits 2 and 6. Bits 1 and 7 are set as
// decoys that belong to readers 1 and 3.
TEST_F(EthernetDiagnosticsTest, ReaderTwoOfTheTransmitBufferReadsItsOwnRegisters)
{
    ASSERT_EQ(plugSimulated(0xE005), 0);
    auto txbuf = component(0x0);
    txbuf->setStatus(0x00, (1u << 2) | (1u << 6) | (0xABCDu << 16) | (1u << 1) | (1u << 7));
    txbuf->setStatus(0x18, 77);
    EXPECT_EQ(read("ostrel/txbuf/reader2/fifo"), "usedw: 77, empty: 1, full: 1, map: 0xabcd\n");
    board().log().clear();
    for (const char *file : {"start", "term", "stall"})
        read(std::string("ostrel/txbuf/reader2/") + file);
    // The fill level came from 0x18, and these three counters lie at 0x38, 0x48 and 0x28. The
    // match is ordered, so it follows the order of the loop.
    EXPECT_THAT(readOffsets(2), ElementsAre(0x38, 0x48, 0x28));
    // Now only bits 1 and 5 are set, the empty and full flags of reader 1, so reader 2 must report
    // both as 0. The fill level keeps its 77.
    txbuf->setStatus(0x00, (1u << 1) | (1u << 5));
    EXPECT_EQ(read("ostrel/txbuf/reader2/fifo"), "usedw: 77, empty: 0, full: 0, map: 0x0000\n")
        << "the flags of reader 1 are not reader 2's";
}

// One file, the register values to set before it is read, and the exact text it must give.
struct ReadCase
{
    const char *file; // below nerin/10g/ostrel
    uint64_t component;
    std::vector<std::pair<uint64_t, uint32_t>> registers;
    std::string expected;
};

// Each case sets just the bits that tell fields apart. For locked_phy 0x29 is bits 0, 3 and 5,
// which gives +pll, +tx_cal_busy and +tx_ready. For link_fault the code sits at bit 6, and 5 is a
// value without a name. For writer 1 of rxbuf, bits 1, 13 and 29 give empty, ffull and wrfmin,
// while bit 0 is writer 0's and must not show.
TEST_F(EthernetDiagnosticsTest, ReadsFormatTheRegistersOfEveryKind)
{
    ASSERT_EQ(plugSimulated(0xE005), 0);
    const uint64_t mac = 0x100000;
    const ReadCase cases[] = {
        {"port0/mac/locked_phy", mac, {{0x00, 0x29}}, "+pll -rx_blk -rx_cal_busy +tx_cal_busy -rx_ready +tx_ready\n"},
        {"port0/mac/locked_rx",
         mac,
         {{0x00, (1u << 10) | (1u << 13) | (5u << 14)}},
         "+skip -rx_high_wtmk -rx_low_wtmk +rx_incoming_stall fsm:0x5\n"},
        {"port0/mac/locked_tx",
         mac,
         {{0x00, (1u << 23) | (3u << 17) | (6u << 20) | (2u << 24) | (1u << 26) | (1u << 28)}},
         "+has_link fsm:0x3 ready_fsm:0x6 reg_valids:0x2 +ifg_okay -insert_term_early +3220_empty_enough\n"},
        {"port0/mac/link_fault", mac, {{0x00, 2u << 6}}, "Remote Fault\n"},
        {"port0/mac/link_fault", mac, {{0x00, 3u << 6}}, "Link Interruption\n"},
        {"port0/mac/link_fault", mac, {{0x00, 5u << 6}}, "not found\n"},
        {"port0/mac/status", mac, {{0x04, 0x21}}, "+hiber -rx_full -tx_full -txpkt_full -rx_frame +fault\n"},
        {"port0/mac/ctrl", mac, {{0x7C, 0x9}}, "mode_1g: 1, force_good: 0, rx_use_status: 0, rx_force_drop: 1\n"},
        {"port0/mac/preset_3220", mac, {{0x7C, 3u << 4}}, "Low Latency\n"},
        {"port0/mac/preset_ifg", mac, {{0x7C, 1u << 6}}, "802.3 RX spec + n\n"},
        {"port0/mac/preset_ifg", mac, {{0x7C, 3u << 6}}, "Disabled\n"},
        {"port0/mac/lf_remote", mac, {{0x3C, 4000000000u}}, "4000000000\n"},
        {"port0/mac/3220_usedw", mac, {{0x88, 12}}, "12\n"},
        {"port0/rx_insp/expected_tag", mac + 0x1000, {{0x00, 0x2}}, "802.1ad\n"},
        {"port0/rx_insp/expected_tag", mac + 0x1000, {{0x00, 0x3}}, "unknown\n"},
        {"port0/rx_insp/expected_zorvin", mac + 0x1000, {{0x00, 0x8}}, "zorvin only\n"},
        {"port0/rx_insp/expected_zorvin", mac + 0x1000, {{0x00, 0x7}}, "anything\n"},
        {"port0/rx_insp/unexpected", mac + 0x1000, {{0x00, 0x4}}, "discard\n"},
        {"port0/rx_insp/unexpected", mac + 0x1000, {{0x00, 0xB}}, "passthrough\n"},
        {"port0/rx_insp/ctrl1", mac + 0x1000, {{0x04, 0xA}}, "pempty: 0, pfull: 1, tempty: 0, tfull: 1\n"},
        {"port0/rx_tag/tag_8021ad", mac + 0x1080, {{0x04, 0x810088A8}}, "0x88a8\n"},
        {"port0/rx_tag/tag_8021q", mac + 0x1080, {{0x04, 0x810088A8}}, "0x8100\n"},
        {"port0/rx_tag/ctrl0",
         mac + 0x1080,
         {{0x00, 0x5}},
         "insert 802.1ad: 1, insert 802.1q: 0, insert nerin trunk: 1\n"},
        {"port0/rx_tag/cnt_terminated", mac + 0x1080, {{0x0C, 9}}, "9\n"},
        {"tx_strip/ctrl0", 0x880, {{0x00, 0x6}}, "strip 802.1ad: 0, strip 802.1q: 1, strip nerin trunk: 1\n"},
        {"tx_pad/dbg1_adj68", 0x900, {{0x04, 68}}, "68\n"},
        {"redundancy/snooper23/ctrl0", 0x1040, {{0x00, 0x5}}, "+en -drop_fin_mcu +drop_sync\n"},
        {"redundancy/snooper23/snooped_err", 0x1040, {{0x18, 3}}, "3\n"},
        {"redundancy/mux01", 0x1100, {{0x00, 0xC}, {0x04, 0x9}}, "next: 4, cur: 1\n"},
        {"redundancy/mux01_override", 0x1100, {{0x08, 0x1}}, "+override_auto\n"},
        {"redundancy/mux23_override", 0x1120, {{0x08, 0x0}}, "-override_auto\n"},
        {"rxbuf/writer1/fifo",
         0x400,
         {{0x14, 5}, {0x00, (1u << 1) | (1u << 13) | (1u << 29) | (1u << 0)}},
         "usedw: 5, empty: 1, full: 0, fempty: 0, ffull: 1, eempty: 0, efull: 0, wr_fmax: 0, wrfmin: 1\n"},
        {"rxbuf/writer3/abort", 0x400, {{0x5C, 11}}, "11\n"},
        {"rxbuf/reader/drop", 0x400, {{0x04, 6}}, "6\n"},
        {"txbuf/writer/stall", 0x0, {{0x04, 8}}, "8\n"},
        // Cut at the cap: the newline of a 50-character text does not fit.
        {"txbuf/reader0/fifo",
         0x0,
         {{0x10, 4294967295u}, {0x00, 0xFFFF0011}},
         "usedw: 4294967295, empty: 1, full: 1, map: 0xffff"},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.file);
        // The board is plugged once for the whole table, so a case sets the registers that its
        // text depends on instead of relying on zeros.
        for (const auto &[offset, value] : c.registers)
            component(c.component)->setStatus(offset, value);
        EXPECT_EQ(read(std::string("ostrel/") + c.file), c.expected);
    }
}

// Values with different halves expose swapped words: 0x100000002 is 4294967298, while the swapped
// 0x200000001 would read 8589934593. The last check also fixes the access order, the word at 0x68
// before the one at 0x6C.
TEST_F(EthernetDiagnosticsTest, SixtyFourBitCountersTakeTheLowWordFirst)
{
    ASSERT_EQ(plugSimulated(0xE005), 0);
    component(0x800080)->setCounter64(0x10, 0x100000002ull);
    EXPECT_EQ(read("deserializer/frames"), "4294967298\n");
    component(0x200000)->setCounter64(0x80, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(read("ostrel/port1/mac/rx_drop"), "18446744073709551615\n");
    component(0x8000C0)->setCounter64(0x28, 0x700000000ull);
    EXPECT_EQ(read("serializer/dbg3"), "30064771072\n");
    board().log().clear();
    read("ostrel/port1/mac/dbg_tx2");
    EXPECT_THAT(readOffsets(2), ElementsAre(0x200068, 0x20006C));
}

// A read of 4 bytes gets "123" and a terminating zero, and the rest of the number is not delivered
// later: the next read is the end of file. The read after that starts over with the whole text. A
// request for 100 bytes is capped at 64, the 7 characters of "123456\n" and 57 zeros.
TEST_F(EthernetDiagnosticsTest, ReadsGiveTheWholeCappedTextThenEndOfFile)
{
    ASSERT_EQ(plugSimulated(0xE005), 0);
    component(0x100000)->setCounter64(0x08, 123456);
    auto file = kernel.debugfsOpen("nerin/10g/ostrel/port0/mac/rx_start");
    ssize_t result = 0;
    EXPECT_EQ(file->read(4, &result), std::string("123\0", 4));
    EXPECT_EQ(file->read(100, &result), "");
    EXPECT_EQ(result, 0) << "end of file";
    EXPECT_EQ(file->read(100, &result), std::string("123456\n") + std::string(57, '\0')) << "cap 64";
}

// The alternation between text and end of file belongs to the open file, not to the register or
// the board. Reads of a, b and a file of another port are interleaved, and each must see its own
// sequence. Closing b must not disturb the others either.
TEST_F(EthernetDiagnosticsTest, EachOpenFileReadsOnItsOwn)
{
    ASSERT_EQ(plugSimulated(0xE005), 0);
    component(0x100000)->setCounter64(0x08, 5);
    component(0x200000)->setCounter64(0x08, 6);
    auto a = kernel.debugfsOpen("nerin/10g/ostrel/port0/mac/rx_start");
    auto b = kernel.debugfsOpen("nerin/10g/ostrel/port0/mac/rx_start");
    auto other = kernel.debugfsOpen("nerin/10g/ostrel/port1/mac/rx_start");
    EXPECT_EQ(diagText(a->read(64)), "5\n");
    EXPECT_EQ(diagText(b->read(64)), "5\n") << "the first reader's answer is not the second's end of file";
    EXPECT_EQ(diagText(other->read(64)), "6\n");
    EXPECT_EQ(a->read(64), "");
    EXPECT_EQ(diagText(other->read(64)), "");
    EXPECT_EQ(b->read(64), "");
    EXPECT_EQ(diagText(a->read(64)), "5\n");
    b->close();
    EXPECT_EQ(diagText(other->read(64)), "6\n");
}

// One file with its register's value before the writes and after the last of them. A write that
// the driver refuses has result -1 and leaves the register unwritten.
struct WriteCase
{
    const char *file; // below nerin/10g/ostrel
    uint64_t component;
    uint64_t reg;
    uint32_t before;
    std::vector<std::string> writes;
    ssize_t result; // of each write; 0 stands for the full count
    uint32_t after;
    const char *logged; // nullptr: nothing
    bool touched; // the register was written
};

// The start values have bits outside the field, so a write that clobbers its neighbours fails: "2"
// in preset_3220 turns 0xC1 into 0xE1, changing bits 4 and 5 only. Commands of ctrl toggle, so "1"
// twice returns to 0. An unknown command still counts as taken, writes the old value back and
// logs. For a tag only the low 16 bits are kept: 0x123456 becomes 0x3456.
TEST_F(EthernetDiagnosticsTest, WritesChangeTheirRegisterField)
{
    ASSERT_EQ(plugSimulated(0xE005), 0);
    const uint64_t mac = 0x300000;
    const uint64_t insp = mac + 0x1000;
    const uint64_t tag = mac + 0x1080;
    const char *unknownCtrl = "unknown ctrl write command, valid: 1lsd\n";
    const WriteCase cases[] = {
        {"port2/mac/ctrl", mac, 0x7C, 0x0, {"1\n"}, 0, 0x1, nullptr, true},
        {"port2/mac/ctrl", mac, 0x7C, 0x0, {"1\n", "1\n"}, 0, 0x0, nullptr, true},
        {"port2/mac/ctrl", mac, 0x7C, 0x1, {"l", "s", "d"}, 0, 0xF, nullptr, true},
        {"port2/mac/ctrl", mac, 0x7C, 0xF5, {"x"}, 0, 0xF5, unknownCtrl, true},
        {"port2/mac/ctrl", mac, 0x7C, 0xF5, {""}, 0, 0xF5, unknownCtrl, true},
        {"port2/mac/preset_3220", mac, 0x7C, 0xC1, {"2\n"}, 0, 0xE1, nullptr, true},
        {"port2/mac/preset_3220", mac, 0x7C, 0xC1, {"4"}, -1, 0xC1, nullptr, false},
        {"port2/mac/preset_ifg", mac, 0x7C, 0x31, {"2"}, 0, 0xB1, nullptr, true},
        {"port2/mac/preset_ifg", mac, 0x7C, 0x31, {""}, -1, 0x31, nullptr, false},
        {"port2/rx_insp/expected_tag", insp, 0x00, 0xC, {"2"}, 0, 0xE, nullptr, true},
        {"port2/rx_insp/expected_tag", insp, 0x00, 0xC, {"3"}, -1, 0xC, nullptr, false},
        {"port2/rx_insp/expected_zorvin", insp, 0x00, 0x7, {"1\n"}, 0, 0xF, nullptr, true},
        {"port2/rx_insp/expected_zorvin", insp, 0x00, 0xF, {"0"}, 0, 0x7, nullptr, true},
        {"port2/rx_insp/unexpected", insp, 0x00, 0x9, {"1"}, 0, 0xD, nullptr, true},
        {"port2/rx_insp/unexpected", insp, 0x00, 0x9, {"y"}, -1, 0x9, nullptr, false},
        {"port2/rx_tag/tag_8021q", tag, 0x04, 0x000088A8, {"0x8100"}, 0, 0x810088A8, nullptr, true},
        {"port2/rx_tag/tag_8021ad", tag, 0x04, 0x81000000, {"0x88a8\n"}, 0, 0x810088A8, nullptr, true},
        {"port2/rx_tag/tag_8021ad", tag, 0x04, 0x81000000, {"0x123456"}, 0, 0x81003456, nullptr, true},
        {"port2/rx_tag/tag_8021q", tag, 0x04, 0x1234, {""}, -1, 0x1234, nullptr, false},
        {"port2/rx_tag/tag_8021q", tag, 0x04, 0x1234, {"8100"}, -1, 0x1234, nullptr, false},
        {"port2/rx_tag/ctrl0", tag, 0x00, 0x2, {"5"}, 0, 0x5, nullptr, true},
        {"port2/rx_tag/ctrl0", tag, 0x00, 0x2, {"8"}, -1, 0x2, nullptr, false},
        {"tx_strip/ctrl0", 0x880, 0x00, 0x0, {"3\n"}, 0, 0x3, nullptr, true},
        {"redundancy/snooper01/ctrl0", 0x1000, 0x00, 0x2, {"e", "f", "s"}, 0, 0x5, nullptr, true},
        {"redundancy/snooper01/ctrl0", 0x1000, 0x00, 0x2, {"x"}, 0, 0x2, "unknown command, valid: [efs]\n", true},
        {"redundancy/mux01", 0x1100, 0x00, 0x1, {"5"}, 0, 0x1, nullptr, false},
        {"redundancy/mux01", 0x1100, 0x00, 0x1, {"3"}, 0, 0x3, nullptr, true},
        {"redundancy/mux23_override", 0x1120, 0x08, 0x0, {"y"}, 0, 0x1, nullptr, true},
        {"redundancy/mux23_override", 0x1120, 0x08, 0x1, {"n\n"}, 0, 0x0, nullptr, true},
        {"redundancy/mux23_override", 0x1120, 0x08, 0x0, {"Y"}, 0, 0x1, nullptr, true},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " <- " + c.writes.front());
        component(c.component)->setStatus(c.reg, c.before);
        // The set-up of the register is not part of the case, so the log is cleared after it. The
        // kernel log is not cleared; its length is kept and only later lines are compared.
        board().log().clear();
        const size_t logLines = kernel.log().size();
        for (const std::string &data : c.writes)
            EXPECT_EQ(write(std::string("ostrel/") + c.file, data),
                      c.result ? c.result : static_cast<ssize_t>(data.size()));
        EXPECT_EQ(component(c.component)->control(c.reg), c.after);
        std::vector<std::string> lines(kernel.log().begin() + logLines, kernel.log().end());
        if (c.logged)
            EXPECT_THAT(lines, ElementsAre(c.logged));
        else
            EXPECT_THAT(lines, IsEmpty());
        const auto all = accesses();
        // Entries that begin with 'w' are writes. Reads are allowed in a refused case; only a
        // write would contradict touched being false.
        EXPECT_EQ(std::any_of(all.begin(), all.end(), [](const std::string &a) { return a[0] == 'w'; }), c.touched);
    }
}

// Digits choose a single bit of the low four: "0" gives 0x1 and "3" gives 0x8, and "d" clears all
// four. h, m, e and w toggle bits 4 to 7, so "m" takes 0x25 to 0x05 and "w" takes 0x85 to 0x05.
// The unknown "q" leaves 0xA5, which the final read shows as factor 5 with bits 5 and 7 on.
TEST_F(EthernetDiagnosticsTest, SerializerControlCommands)
{
    ASSERT_EQ(plugSimulated(0xE005), 0);
    auto serializer = component(0x8000C0);
    struct
    {
        const char *command;
        uint32_t before;
        uint32_t after;
    } cases[] = {{"0", 0xF5, 0xF1}, {"3\n", 0x05, 0x08}, {"d", 0xF5, 0xF0},   {"h", 0x05, 0x15},
                 {"m", 0x25, 0x05}, {"e", 0x05, 0x45},   {"w\n", 0x85, 0x05}, {"q", 0xA5, 0xA5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        serializer->setStatus(0x38, c.before);
        EXPECT_EQ(write("serializer/ctrl0", c.command), static_cast<ssize_t>(std::string(c.command).size()));
        EXPECT_EQ(serializer->control(0x38), c.after);
    }
    EXPECT_TRUE(kernel.logged("unknown command, valid: [0-3dhmew]\n"));
    EXPECT_EQ(read("serializer/ctrl0"),
              "term_factor: 5, force_half: 0, force_min: 1, force_error: 0, force_bfifo: 1\n");
}

// A command file takes at most one character and a newline, so the three bytes of "12\n" are
// refused, and before any register is read. The tag files take up to a page of 4096 bytes.
TEST_F(EthernetDiagnosticsTest, LongWritesAreRefusedBeforeAnyRegisterIsTouched)
{
    ASSERT_EQ(plugSimulated(0xE005), 0);
    const char *commandFiles[] = {"serializer/ctrl0",
                                  "ostrel/port0/mac/ctrl",
                                  "ostrel/port0/mac/preset_3220",
                                  "ostrel/port0/mac/preset_ifg",
                                  "ostrel/port0/rx_insp/expected_tag",
                                  "ostrel/port0/rx_insp/expected_zorvin",
                                  "ostrel/port0/rx_insp/unexpected",
                                  "ostrel/port0/rx_tag/ctrl0",
                                  "ostrel/tx_strip/ctrl0",
                                  "ostrel/redundancy/snooper01/ctrl0",
                                  "ostrel/redundancy/mux01",
                                  "ostrel/redundancy/mux01_override"};
    for (const char *file : commandFiles) {
        EXPECT_EQ(write(file, "12\n"), -1) << file;
        EXPECT_FALSE(registersTouched()) << file;
    }
    // With the four characters "0x12" in front this makes exactly 4096 bytes, the longest write
    // that is taken. The value lands in the upper half of the register: 0x120000.
    const std::string page(4096 - 4, ' ');
    EXPECT_EQ(write("ostrel/port0/rx_tag/tag_8021q", "0x12" + page), 4096) << "a page is taken";
    EXPECT_EQ(component(0x101080)->control(0x04), 0x120000u);
    board().log().clear();
    auto q = kernel.debugfsOpen("nerin/10g/ostrel/port0/rx_tag/tag_8021q");
    auto ad = kernel.debugfsOpen("nerin/10g/ostrel/port0/rx_tag/tag_8021ad");
    // Counted after both files are open, so that only calls made by the two refused writes, of
    // 4097 and 65536 bytes, could change the number.
    const size_t allocations = kernel.fallibleCalls().size();
    EXPECT_EQ(q->write("0x34" + page + " "), -1);
    EXPECT_EQ(ad->write(std::string(64 << 10, '1')), -1);
    EXPECT_FALSE(registersTouched());
    EXPECT_EQ(kernel.fallibleCalls().size(), allocations) << "nothing was copied";
}

// The tree appears only if BAR 2 reaches past the last register the variant needs. 0x800100 covers
// the serializer, which is enough for 0xE005, but 0xE308 has components from 0x1000000 on. The
// probe must succeed in every case, and the files outside 10g stay available.
TEST_F(EthernetDiagnosticsTest, NoTreeWithoutTheWholeBar)
{
    struct
    {
        uint16_t device;
        uint64_t bar2;
        bool tree;
    } cases[] = {{0xE005, 0, false},
                 {0xE005, 0x800000, false},
                 {0xE005, 0x800100, true},
                 {0xE308, 0x800100, false},
                 {0xE308, 0x1000C10, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bar2);
        kernel.reset();
        engines.clear();
        ASSERT_EQ(kernel.loadModule(), 0);
        fake::PciBoard pci;
        pci.barLength[2] = c.bar2;
        ASSERT_EQ(plugSimulated(c.device, pci), 0);
        EXPECT_EQ(kernel.debugfsExists("nerin/10g"), c.tree);
        EXPECT_TRUE(kernel.debugfsExists("nerin/scheduler"));
        kernel.unloadModule();
        kernel.forget(simulated.get());
    }
    ASSERT_EQ(kernel.loadModule(), 0);
}

// The file outlives the driver's remove. Its release then runs without a board behind it, and the
// kernel must record no fault.
TEST_F(EthernetDiagnosticsTest, AFileOpenAtRemoveIsReleasedWithoutTheBoard)
{
    ASSERT_EQ(plugSimulated(0xE005), 0);
    auto file = kernel.debugfsOpen("nerin/10g/ostrel/port0/mac/rx_start");
    kernel.unplug();
    file->close();
    EXPECT_THAT(kernel.faults(), IsEmpty());
}

} // namespace
