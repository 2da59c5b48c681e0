// The Ethernet I/O card: detection and reset sequencing, the Ostrel configuration, redundancy
// pairs and the link-state thread that picks copper or fiber per channel.

#include "nerin_ioeth/IoEth.h"

#include "hardware/RegisterHandle.h"
#include "nerin_ioeth/IoEthCommon.h"
#include "nerin_ioeth/IoEthCopperPhys.h"
#include "nerin_ioeth/IoEthSwitch.h"
#include "nerin_ioeth/IoEthTransceivers.h"
#include "os/threads/Clock.h"
#include "os/threads/Thread.h"
#include "vortan_core/Log.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <utility>

namespace IoEth {

namespace {

using Hardware::FpgaEth;

constexpr uint8_t IdExpander = 0x26;
constexpr uint8_t ClockCleanerA = 0x6C;
constexpr uint8_t ClockCleanerB = 0x6D;
constexpr uint8_t Reclockers = 0x16;
// This is mask 0x16. The bits go to loadPhyFirmware unshifted, so these CardFlag values have to
// equal the CopperFlag values that setupCopperPort tests; CopperAlwaysWins (0x08) and NoLinkThread
// (0x20) are dropped here.
constexpr uint32_t CopperFlagsPassedOn =
    CardFlag::CopperNo1g | CardFlag::CopperPma4000 | CardFlag::CopperEchoCancellation;
// The value goes into tv_nsec, which must stay below 1,000,000,000, so an interval of a second or
// more would need tv_sec as well.
constexpr long LinkPollNs = 40 * 1000 * 1000;

// Identity and stop flag are atomic because several threads read them. No lock guards the rest, so
// detectBoard has the fields the link thread uses filled before that thread starts, and the thread
// is joined before their handles are closed.
struct Card
{
    std::atomic<uint8_t> type{UnknownBoard};
    std::atomic<uint8_t> revision{0};
    std::atomic<uint8_t> build{0};
    bool fiberPreferred = true;

    // MACs, inspectors and strippers are indexed by channel 0-3, snoopers and muxes by redundancy
    // pair 0-1.
    std::array<Hardware::RegisterHandle, 4> macs;
    std::array<Hardware::RegisterHandle, 4> inspectors;
    std::array<Hardware::RegisterHandle, 4> strippers;
    Hardware::RegisterHandle txbuf;
    std::array<Hardware::RegisterHandle, 2> snoopers;
    std::array<Hardware::MuxHandle, 2> muxes;

    std::unique_ptr<Thread> linkThread;
    std::atomic<bool> stopLink{false};
    // These are the states the link thread last acted on; it touches a channel only when one of
    // the two differs from the current reading.
    std::array<int, 4> lastCopper{};
    std::array<int, 4> lastFiber{};
};

Card &card()
{
    static Card state;
    return state;
}

bool isOstrel()
{
    return card().type.load() == OstrelBoard;
}

bool isBrisal()
{
    return card().type.load() == BrisalBoard;
}

// Writes all eight outputs at once, so a caller must repeat the bits of devices already released;
// 0x33 after 0x30 keeps outputs 4 and 5 high and adds 0 and 1.
void setResetOutputs(uint8_t outputs)
{
    i2cWriteBytes(CardI2cBus, ResetExpanderAddress, {0x01, outputs});
}

// Runs before configureMacs opens the handles again and when the card is closed. The link thread
// must be stopped first, as it uses the MAC handles.
void closeOstrelHandles()
{
    Card &state = card();
    for (auto &handle : state.macs)
        handle.close();
    for (auto &handle : state.inspectors)
        handle.close();
    for (auto &handle : state.strippers)
        handle.close();
    state.txbuf.close();
    for (auto &handle : state.snoopers)
        handle.close();
    for (auto &mux : state.muxes)
        mux.handle.close();
}

// A 16-bit register of the serdes reclockers, big-endian on the bus.
bool reclockerRead(uint8_t reg, uint16_t &value)
{
    uint8_t bytes[2] = {};
    if (!i2cReadBytes(CardI2cBus, Reclockers, {reg}, bytes, 2))
        return false;
    // The bytes 0x12, 0x34 give 0x1234. After a failed read value is left as it was.
    value = uint16_t(bytes[0] << 8 | bytes[1]);
    return true;
}

bool reclockerWrite(uint8_t reg, uint16_t value)
{
    return i2cWriteBytes(CardI2cBus, Reclockers, {reg, uint8_t(value >> 8), uint8_t(value)});
}

// Probes the reclockers, applies the steps to each channel by read-modify-write, then checks a
// status field per channel. The first failed access during the steps ends the set-up.
bool configureReclockers()
{
    if (!i2cWriteBytes(CardI2cBus, Reclockers, {0x00})) {
        debugPrintf("Ostrel: Unable to communicate with serdes reclockers\n");
        debugPrintf("IoEth: Failed to configure serdes reclockers\n");
        return false;
    }
    struct Step
    {
        uint8_t firstRegister; // channel j's is firstRegister + 7j
        // Bits set in keep survive from the value read; set is then ORed in, one entry per
        // channel. 0xFF03 clears bits 2-7, exactly the room that 63 << 2 (0xFC) needs.
        uint16_t keep;
        std::array<uint16_t, 4> set;
    };
    // Register 0x81 appears twice: the first pass clears bit 2, the later one clears bits 8-12 and
    // gives channel 2 the value 8 there. The steps run in table order for each channel.
    const Step steps[] = {
        {0x81, 0xFFFB, {0, 0, 0, 0}},
        {0x80, 0xFF03, {63 << 2, 63 << 2, 32 << 2, 63 << 2}},
        {0x82, 0xE0E0, {0x17 << 8, 0x15 << 8, 0x15 << 8, 0x15 << 8}},
        {0x81, 0xE0FF, {0, 0, 8 << 8, 0}},
        {0x86, 0xFFF8, {5, 5, 5, 5}},
    };
    for (int j = 0; j < 4; j++) {
        for (const Step &step : steps) {
            // Channel 2's copy of register 0x81 is 0x81 + 14 = 0x8F.
            const uint8_t reg = uint8_t(step.firstRegister + 7 * j);
            uint16_t value = 0;
            if (!reclockerRead(reg, value) ||
                !reclockerWrite(reg, uint16_t((value & step.keep) | step.set[size_t(j)]))) {
                debugPrintf("IoEth: Failed to configure serdes reclockers\n");
                return false;
            }
        }
    }
    sleepMs(10);
    // A bad channel does not end this loop, so the log names each channel that reports a non-zero
    // field before the function fails.
    bool reported = false;
    for (int j = 0; j < 4; j++) {
        uint16_t status = 0;
        if (!reclockerRead(uint8_t(0x84 + 7 * j), status)) {
            reported = true;
            continue;
        }
        // The field is bits 7-8, and anything but 0 counts as a failure: status 0x0100 gives 2.
        const unsigned field = (status >> 7) & 3;
        if (field) {
            debugPrintf("Ostrel: Channel %d reports 0x%x\n", j, field);
            reported = true;
        }
    }
    if (reported) {
        debugPrintf("IoEth: Failed to configure serdes reclockers\n");
        return false;
    }
    return true;
}

// Used for card revision 1 only. Both devices must answer with the expected identifier, take the
// whole register plan and show lock, otherwise the card's configuration fails.
bool configureClockCleaners()
{
    // Raises outputs 4 and 5 while the others stay low, then waits 10 ms before the first access
    // to the cleaners.
    setResetOutputs(0x30);
    sleepMs(10);
    if (!probeClockCleaner(ClockCleanerA)) {
        debugPrintf("Ostrel: Unable to communicate with SI5326 A\n");
        debugPrintf("IoEth: Failed to configure clock cleaners\n");
        return false;
    }
    if (!probeClockCleaner(ClockCleanerB)) {
        debugPrintf("Ostrel: Unable to communicate with SI5326 B\n");
        debugPrintf("IoEth: Failed to configure clock cleaners\n");
        return false;
    }
    // Both cleaners are programmed and read before either result is judged, so the trace can show
    // the state of both.
    const bool planA = configureClockCleaner(ClockCleanerA);
    const bool planB = configureClockCleaner(ClockCleanerB);
    // Register 129 bit 1 set: the cleaner has lost its input clock (not locked).
    uint8_t statusA = 0xFF, statusB = 0xFF;
    const bool readA = i2cReadBytes(CardI2cBus, ClockCleanerA, {0x81}, &statusA, 1);
    const bool readB = i2cReadBytes(CardI2cBus, ClockCleanerB, {0x81}, &statusB, 1);
    // A failed status read counts as not locked.
    const bool lockedA = readA && !(statusA & 0x02);
    const bool lockedB = readB && !(statusB & 0x02);
    if (DebugLevel) {
        debugPrintf("Ostrel: Clock cleaner A init %d locked %d\n", planA, lockedA);
        debugPrintf("Ostrel: Clock cleaner B init %d locked %d\n", planB, lockedB);
    }
    if (!planA || !planB || !lockedA || !lockedB) {
        debugPrintf("IoEth: Failed to configure clock cleaners\n");
        return false;
    }
    return true;
}

// nanosleep stores the unslept time in left, so after a signal the loop sleeps only the remainder
// and the interval is not restarted.
void sleepLinkInterval()
{
    timespec left{0, LinkPollNs};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) { }
}

// Polls each channel's copper and fiber link and switches medium only on a change. The stop flag
// is tested once per round, so a join can wait for a whole round of PHY queries plus the 40 ms
// sleep.
void linkThread(void *)
{
    Card &state = card();
    while (!state.stopLink.load()) {
        for (int c = 0; c < ChannelCount; c++) {
            const int copper = copperLinkState(c);
            const int fiber = fiberLinkState(FirstFiberPort + c);
            if (copper == state.lastCopper[size_t(c)] && fiber == state.lastFiber[size_t(c)])
                continue;
            state.lastCopper[size_t(c)] = copper;
            state.lastFiber[size_t(c)] = fiber;
            if (DebugLevel)
                debugPrintf("IoEth: Link State Change: %s %s, %s %s\n", qPrintable(portName(c)),
                            qPrintable(linkStateText(copper)), qPrintable(portName(FirstFiberPort + c)),
                            qPrintable(linkStateText(fiber)));
            // Fiber wins when it is linked, even if copper is linked too, unless CopperAlwaysWins
            // cleared fiberPreferred.
            if (state.fiberPreferred && fiber == 2) {
                FpgaEth::setMacSpeed10g(state.macs[size_t(c)], true);
                selectChannelMedium(c, false);
            } else {
                // The MAC drops to 1G only for a copper link at 1G. With neither medium linked (0,
                // 0) the channel rests on copper at 10G.
                FpgaEth::setMacSpeed10g(state.macs[size_t(c)], copper != 1);
                selectChannelMedium(c, true);
            }
        }
        sleepLinkInterval();
    }
}

// Clearing the remembered states makes the first round act on each channel that already has a
// link, while a channel without one shows no change and is left as it is. The caller must have
// cleared stopLink, or the thread ends at once.
void startLinkThread()
{
    Card &state = card();
    state.lastCopper = {};
    state.lastFiber = {};
    state.linkThread = std::make_unique<Thread>();
    state.linkThread->start(linkThread, nullptr, "IoEth link state", 0);
}

// Only reports: a mux whose current and next ids still differ has not completed its switch, but
// the callers carry on.
void checkMux(const Hardware::MuxHandle &mux)
{
    const uint32_t current = FpgaEth::muxCurrentId(mux);
    const uint32_t next = FpgaEth::muxNextId(mux);
    if (current != next)
        debugPrintf("Redundancy mux did not change? Current Id %d Next Id %d\n", int(current), int(next));
}

} // namespace

// Stops any running link thread, reads the ID byte, puts the devices in reset and runs the
// configuration for the card found. The type stays UnknownBoard until the ID byte is accepted, so
// queries from other threads answer 0, false or empty meanwhile.
bool detectBoard(const std::vector<MacAddress> &macAddresses, uint32_t flags)
{
    Card &state = card();
    stopLinkThread(); // a card detected again is configured afresh
    state.type = UnknownBoard;
    state.revision = 0;
    state.fiberPreferred = true;
    if (!i2cWriteBytes(CardI2cBus, IdExpander, {0x00})) {
        debugPrintf("IoEth: Unable to communicate with ID GPIO expander\n");
        return false;
    }
    // A failed read of the ID byte must not configure a card from a stale byte.
    uint8_t id = 0;
    if (!i2cReadBytes(CardI2cBus, IdExpander, {0x00}, &id, 1)) {
        debugPrintf("IoEth: Unable to communicate with ID GPIO expander\n");
        return false;
    }
    // The ID byte holds build in bits 5-7, revision in bits 3-4 and type in bits 0-2. For 0x28
    // that is build 1, type 0 and revision field 1, which becomes Ostrel revision 2.
    state.build = uint8_t(id >> 5);
    // Bits 1 and 2 must be clear, which leaves only types 0 and 1.
    if (id & 0x06) {
        debugPrintf("IoEth: Unknown board type %d\n", id & 7);
        return false;
    }
    const uint8_t type = id & 7;
    // The revision field counts from 1 on Ostrel and from 2 on Brisal. It is stored before the
    // type, so a thread that sees the new type also sees its revision.
    state.revision = uint8_t(((id >> 3) & 3) + (type == OstrelBoard ? 1 : 2));
    state.type = type;

    if (!i2cWriteBytes(CardI2cBus, ResetExpanderAddress, {0x00})) {
        debugPrintf("IoEth: Unable to communicate with reset GPIO expander\n");
        return false;
    }
    // The outputs are set low before the directions are written, so the pins hold the devices in
    // reset from the moment they start to drive.
    setResetOutputs(0x00);
    i2cWriteBytes(CardI2cBus, ResetExpanderAddress, {0x03, 0x00});
    const bool configured = type == OstrelBoard ? configureMacs(flags) : configureSwitch(macAddresses, flags);
    if (configured)
        return true;
    setResetOutputs(0x00);
    return false;
}

// Sets up the FPGA blocks first, then releases the card's devices group by group, and starts the
// link thread last. A failure returns at once and leaves opened handles open; detectBoard then
// resets the devices and the next call closes the handles.
bool configureMacs(uint32_t flags)
{
    Card &state = card();
    configureTransceivers(state.revision, CardVariant::Ostrel);
    closeOstrelHandles();
    // The FPGA blocks are numbered from 1, the arrays from 0.
    for (uint32_t n = 1; n <= 4; n++) {
        Hardware::RegisterHandle &mac = state.macs[n - 1];
        if (!mac.open(FpgaEth::Region, FpgaEth::macOffset(n), FpgaEth::MacBytes)) {
            debugPrintf("Ostrel: Failed to configure XGMII MACs\n");
            return false;
        }
        FpgaEth::setMacRxUseStatus(mac, true);
        FpgaEth::setMacSpeed10g(mac, true);
    }
    for (uint32_t n = 1; n <= 4; n++) {
        // A tagger is not changed after set-up, so its handle is local and closed again;
        // inspectors and strippers keep theirs for setTrunkDistributionMode.
        Hardware::RegisterHandle tagger;
        if (!tagger.open(FpgaEth::Region, FpgaEth::taggerOffset(n), FpgaEth::TaggerBytes) ||
            !FpgaEth::setTaggerTrunkChannel(tagger, n)) {
            debugPrintf("Ostrel: Failed to configure taggers\n");
            return false;
        }
        FpgaEth::setTaggerTags(tagger, 0);
        FpgaEth::setTaggerInsert8021q(tagger, true);
        tagger.close();
    }
    for (uint32_t n = 1; n <= 4; n++) {
        Hardware::RegisterHandle &inspector = state.inspectors[n - 1];
        if (!inspector.open(FpgaEth::Region, FpgaEth::inspectorOffset(n), FpgaEth::InspectorBytes)) {
            debugPrintf("Ostrel: Failed to configure rx inspectors\n");
            return false;
        }
        // Tag 1 is also what setTrunkDistributionMode expects in mode 0, so the card starts in
        // that mode.
        FpgaEth::setInspectorExpectedTag(inspector, 1);
        FpgaEth::setInspectorDiscardUnexpected(inspector, false);
        FpgaEth::setInspectorZorvinOnly(inspector, true);
    }
    for (uint32_t n = 1; n <= 4; n++) {
        Hardware::RegisterHandle &stripper = state.strippers[n - 1];
        if (!stripper.open(FpgaEth::Region, FpgaEth::stripperOffset(n), FpgaEth::StripperBytes)) {
            debugPrintf("Ostrel: Failed to configure strippers\n");
            return false;
        }
        FpgaEth::setStripTrunkTag(stripper, true);
    }
    for (uint32_t pair = 0; pair < 2; pair++) {
        Hardware::MuxHandle &mux = state.muxes[pair];
        Hardware::RegisterHandle &snooper = state.snoopers[pair];
        mux.inputCount = 2;
        if (!mux.handle.open(FpgaEth::Region, FpgaEth::muxOffset(pair), FpgaEth::MuxBytes) ||
            !snooper.open(FpgaEth::Region, FpgaEth::snooperOffset(pair), FpgaEth::SnooperBytes)) {
            debugPrintf("Ostrel: Failed to configure redundancy system\n");
            return false;
        }
        // Input 0 with the snooper off is the same state that disabling the pair's redundancy
        // returns to.
        FpgaEth::selectMuxInput(mux, 0);
        FpgaEth::setSnooperEnabled(snooper, false);
    }
    if (!state.txbuf.open(FpgaEth::Region, FpgaEth::TxbufOffset, FpgaEth::TxbufBytes)) {
        debugPrintf("Ostrel: Failed to configure TX buffer\n");
        return false;
    }
    FpgaEth::setTxbufTagMap(state.txbuf, 1, 2, 3, 4);
    // Each channel transmits from its own source; setPairRedundancy changes this for the second
    // channel of a pair.
    FpgaEth::setTxbufSources(state.txbuf, 0, 1, 2, 3);

    // Revision 1 needs its clock cleaners programmed and locked before the PHYs leave reset; later
    // revisions get a single write on bus 2 instead.
    if (state.revision == 1) {
        if (!configureClockCleaners())
            return false;
    } else {
        i2cWriteBytes(2, 0x70, {0xE6, 0x01});
    }
    // Must precede startLinkThread, because the thread reads fiberPreferred without a lock.
    if (flags & CardFlag::CopperAlwaysWins)
        state.fiberPreferred = false;

    // Outputs are released in stages, each followed by a wait and the set-up that needs it: 0x33
    // before the copper firmware, 0x3F before the fiber PHYs, 0x7F before the reclockers of
    // revision 2 and up.
    setResetOutputs(0x33);
    sleepMs(100);
    if (!loadPhyFirmware(flags & CopperFlagsPassedOn)) {
        debugPrintf("Ostrel: Failed to initialise 88X3220 driver lib\n");
        return false;
    }
    setResetOutputs(0x3F);
    sleepMs(100);
    if (!initFiberPhys()) {
        debugPrintf("Ostrel: Failed to initialise 88X2222 driver lib\n");
        return false;
    }
    if (state.revision >= 2) {
        setResetOutputs(0x7F);
        sleepMs(10);
        if (!configureReclockers())
            return false;
    }
    // detectBoard's stopLinkThread left the flag set, and a new thread would leave its loop
    // immediately.
    state.stopLink.store(false);
    if (!(flags & CardFlag::NoLinkThread))
        startLinkThread();
    return true;
}

// Joins the byte of register 0x86 and the upper half of 0x87 into a 12-bit identifier: 0x01 and
// 0xA2 give 0x01A. The lower half of 0x87 is ignored.
bool probeClockCleaner(uint8_t address)
{
    uint8_t high = 0, low = 0;
    if (!i2cReadBytes(CardI2cBus, address, {0x86}, &high, 1) || !i2cReadBytes(CardI2cBus, address, {0x87}, &low, 1))
        return false;
    return (high << 4 | low >> 4) == 0x01A;
}

bool configureClockCleaner(uint8_t address)
{
    // Pairs of register and value, written in table order. Register 136 stands last, after 143, so
    // sorting the table would change the write sequence.
    static const uint8_t plan[45][2] = {
        {0, 0x14},   {1, 0xE4},   {2, 0xA2},   {3, 0x15},   {4, 0x92},   {5, 0xED},  {6, 0x2D},   {7, 0x2A},
        {8, 0x00},   {9, 0xC0},   {10, 0x00},  {11, 0x42},  {16, 0x00},  {17, 0x80}, {18, 0x00},  {19, 0x2C},
        {20, 0x3E},  {21, 0xFE},  {22, 0xDF},  {23, 0x1F},  {24, 0x3F},  {25, 0x40}, {31, 0x00},  {32, 0x00},
        {33, 0x05},  {34, 0x00},  {35, 0x00},  {36, 0x05},  {40, 0xA0},  {41, 0x01}, {42, 0x3B},  {43, 0x00},
        {44, 0x00},  {45, 0x4E},  {46, 0x00},  {47, 0x00},  {48, 0x4E},  {55, 0x00}, {131, 0x1F}, {132, 0x02},
        {138, 0x0F}, {139, 0xFF}, {142, 0x00}, {143, 0x00}, {136, 0x40},
    };
    for (const auto &pair : plan) {
        if (!i2cWriteBytes(CardI2cBus, address, {pair[0], pair[1]})) {
            debugPrintf("IoEth: Failed to communicate with SI5326 0x%x\n", unsigned(address));
            return false;
        }
    }
    return true;
}

// Pair 1 covers channels 2 and 3. Enabling forces both MACs good, lets the second channel transmit
// the first one's source, moves the mux to input 1 and turns the snooper on last; disabling undoes
// these in the opposite order.
void setPairRedundancy(int pair, bool enable)
{
    if (pair < 0 || pair > 1)
        return;
    Card &state = card();
    if (DebugLevel)
        debugPrintf("IoEth: Setting pair %d redundancy %s\n", pair, enable ? "enabled" : "disabled");
    const size_t first = size_t(2 * pair), second = first + 1;
    Hardware::MuxHandle &mux = state.muxes[size_t(pair)];
    if (enable) {
        FpgaEth::setMacForceGood(state.macs[first], true);
        FpgaEth::setMacForceGood(state.macs[second], true);
        FpgaEth::setTxbufSource(state.txbuf, uint32_t(second), uint32_t(first));
        FpgaEth::selectMuxInput(mux, 1);
        // Gives the mux 10 µs to switch before checkMux compares its ids.
        std::this_thread::sleep_for(std::chrono::microseconds(10));
        checkMux(mux);
        FpgaEth::setSnooperEnabled(state.snoopers[size_t(pair)], true);
    } else {
        FpgaEth::setSnooperEnabled(state.snoopers[size_t(pair)], false);
        FpgaEth::selectMuxInput(mux, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(10));
        checkMux(mux);
        FpgaEth::setTxbufSource(state.txbuf, uint32_t(second), uint32_t(second));
        FpgaEth::setMacForceGood(state.macs[first], false);
        FpgaEth::setMacForceGood(state.macs[second], false);
    }
}

// setCopperLeds takes a disable flag, hence the inversion: the copper LEDs are off while fiber
// carries the channel. The fiber call wants a port id, so channel 2 becomes port 10.
void selectChannelMedium(int channel, bool copperActive)
{
    setCopperLeds(channel, !copperActive);
    setFiberXfiPower(FirstFiberPort + channel, copperActive);
}

// Harmless without a running thread, and can be repeated. It must not be called from the link
// thread itself, since the join would wait for its own caller.
void stopLinkThread()
{
    Card &state = card();
    state.stopLink.store(true);
    if (state.linkThread) {
        state.linkThread->join();
        state.linkThread.reset();
    }
}

void shutdown()
{
    // The thread goes first so that it does not poll PHYs already held in reset. Handles stay open
    // and the type stays set; closeCardHandles ends those.
    if (isOstrel())
        stopLinkThread();
    setResetOutputs(0x00);
}

uint8_t boardType()
{
    return card().type.load();
}

uint8_t boardRevision()
{
    return card().revision.load();
}

uint8_t boardBuild()
{
    return card().build.load();
}

// Ids outside a card's ranges answer 0, such as 4-7 on Ostrel.
int portLinkState(int portId)
{
    if (isOstrel()) {
        if (portId >= 0 && portId < ChannelCount)
            return copperLinkState(portId);
        if (portId >= FirstFiberPort && portId < FirstFiberPort + ChannelCount)
            return fiberLinkState(portId) == 2 ? 2 : 0;
        return 0;
    }
    if (isBrisal())
        return portId >= 0 && portId <= 7 && switchPortLinked(portId) ? 1 : 0;
    return 0;
}

bool channelLinked(int channel)
{
    // The range check comes first, so a bad channel does not reach the PHY queries. A link at
    // either speed counts.
    if (isOstrel())
        return channel >= 0 && channel < ChannelCount &&
            (copperLinkState(channel) != 0 || fiberLinkState(FirstFiberPort + channel) != 0);
    if (isBrisal())
        return switchPortLinked(channel);
    return false;
}

bool allSfpProgrammed()
{
    if (!isOstrel())
        return false;
    for (int module = 0; module < 4; module++) {
        if (!sfpProgrammed(module))
            return false;
    }
    return true;
}

bool readMacCounters(int channel, Hardware::MacCounters &counters)
{
    if (!isOstrel() || channel < 0 || channel >= ChannelCount)
        return false;
    return FpgaEth::readMacCounters(card().macs[size_t(channel)], counters);
}

// A clear bit disables its pair. On Ostrel mask 2 turns pair 0 off and pair 1 on, and higher bits
// are ignored.
void setRedundancy(uint8_t mask)
{
    if (isOstrel()) {
        setPairRedundancy(0, mask & 1);
        setPairRedundancy(1, mask & 2);
    } else if (isBrisal()) {
        setSwitchRedundancy(mask);
    }
}

void setTrunkDistributionMode(int trunk, int mode)
{
    if (!isOstrel() || trunk < 0 || trunk >= ChannelCount || (mode != 0 && mode != 1))
        return;
    Card &state = card();
    // Stripping and the expected tag change together: mode 1 strips the 802.1Q tag and expects tag
    // 0, mode 0 leaves it and expects tag 1.
    FpgaEth::setStrip8021q(state.strippers[size_t(trunk)], mode == 1);
    FpgaEth::setInspectorExpectedTag(state.inspectors[size_t(trunk)], mode == 1 ? 0 : 1);
}

// An empty result means the wrong card; a chip other than 0 or 1, or a failed read, gives 0
// instead.
std::optional<int16_t> copperPhyTemperature(int chip)
{
    if (!isOstrel())
        return std::nullopt;
    return readCopperPhyTemperature(chip);
}

std::optional<uint8_t> sfpTemperature(int module)
{
    if (!isOstrel())
        return std::nullopt;
    return readSfpTemperature(module);
}

// The thread must end before the MAC and PHY handles it uses are closed. With the type back to
// UnknownBoard, later queries answer 0, false or empty.
void closeCardHandles()
{
    stopLinkThread();
    closeOstrelHandles();
    closeFiberPhys();
    closeCopperPhys();
    closeSwitch();
    card().type = UnknownBoard;
}

} // namespace IoEth
