// The Nerin panel processor on the simulated board: set-up and output control as the scheduler's
// registers received them, the descriptor and output tables as the board's DMA space received
// them, the SID's modes and image transfers, with a fake Ethernet I/O card.

#include "video_engine/NerinPanelProcessor.h"
#include "testing/Bytes.h"

#include "hardware/IoEthNames.h"
#include "hardware/PanelVlans.h"
#include "hardware/tests/SimulatedFpga.h"
#include "hardware_simulation/blocks/Lut3dDecoder.h"
#include "hardware_simulation/blocks/SchedulerControl.h"
#include "hardware_simulation/blocks/SchedulerTable.h"
#include "hardware_simulation/blocks/SidController.h"
#include "mirel/MirelVideoInterface.h"
#include "nerin_ioeth/IoEth.h"
#include "os/net/NetworkInterfaces.h"
#include "testing/LogCapture.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/FrameRemappingSettings.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/ArrayObjectChange.h"
#include "archive/EditTransaction.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace nerin_test {

using Simulation::BoardEvent;

// The descriptor table begins here and the output table 0x8000 bytes later. That gap is 32768
// bytes, which holds exactly 2048 descriptors of four 32-bit words, so a larger descriptor count
// would run into the output table.
constexpr quint64 DescriptorAddress = 0x100000000ull;
constexpr quint64 OutputTableAddress = 0x100008000ull;

// Everything the processor told the I/O card.
struct CardRecord
{
    // Read through a reference when the processor asks for it, so a test may still change the type
    // after the processor has been built, as long as it does so before attachPlatform.
    quint8 type = IoEth::BrisalBoard;
    std::vector<quint8> redundancy;
    std::vector<std::pair<int, int>> trunkModes;
};

// Builds the links the processor uses instead of the real card. The card record is captured by
// reference and must outlive the processor, while the port list is copied into the closure. The
// eight addresses differ in their last three bytes: port 3 gets A3, B3, C3, so a swapped port or
// byte shows up in the address registers.
NerinUnitLinks fakeLinks(CardRecord &card, std::vector<quint16> ports)
{
    NerinUnitLinks links;
    links.panelPortIds = [ports] { return ports; };
    links.macAddresses = [] {
        std::vector<MacAddress> macs;
        for (quint8 n = 0; n < 8; ++n)
            macs.push_back({0x00, 0x11, 0x22, quint8(0xA0 + n), quint8(0xB0 + n), quint8(0xC0 + n)});
        return macs;
    };
    links.ioCardType = [&card] { return card.type; };
    links.setRedundancy = [&card](quint8 mask) { card.redundancy.push_back(mask); };
    links.setTrunkDistributionMode = [&card](int trunk, int mode) { card.trunkModes.emplace_back(trunk, mode); };
    return links;
}

// The processor with its platform operations reachable, as the base calls them.
class TestNerin : public NerinPanelProcessor
{
public:
    using NerinPanelProcessor::NerinPanelProcessor;
    using NerinPanelProcessor::onInputRasterChange;
    using NerinPanelProcessor::periodicUpdate;
    using NerinPanelProcessor::rebuildDescriptors;
    using NerinPanelProcessor::releaseResources;
    using NerinPanelProcessor::setBlackout;
    using NerinPanelProcessor::setFrameDelay;
    using NerinPanelProcessor::setFrameRemapping;
    using NerinPanelProcessor::setFreeze;
    using NerinPanelProcessor::setMirelMode;
    using NerinPanelProcessor::setOutputBitDepth;
    using NerinPanelProcessor::setOutputMode;
    using NerinPanelProcessor::setStillImageActive;
    using NerinPanelProcessor::showStillImage;
    using NerinPanelProcessor::startOutput;
    using PanelProcessor::applyStillImageSelection;
    using PanelProcessor::buildHiddenMarkerParameters;
    using PanelProcessor::colourTable;
    using PanelProcessor::initOutputMode;
    using PanelProcessor::rebuildColourTable;
    using PanelProcessor::showStoredFrame;
    using PanelProcessor::updateOutputMode;

    // Direct access to the processor's fixture records. Tests fill them by hand and then call
    // rebuildDescriptors, which avoids having to set up configured fixtures in the database.
    std::vector<FixtureOutput> &records() { return outputs; }
    void setOrigin(qint32 x, qint32 y)
    {
        inputRaster.left = x;
        inputRaster.top = y;
    }
    // Sets just the flag. The SID keeps its mode and no register is written, which suits tests of
    // code that merely reads the flag; setMirelMode is the call that really switches the board.
    void setAdjustmentMode(bool on) { mirelMode = on ? 1 : 0; }
    // Marks a still as shown without sending anything. Calling it before showStillImage makes that
    // call transfer the picture at once; without it the picture is only prepared.
    void setStillShown(bool on) { storedFrameActive = on ? 1 : 0; }
    // Goes through the project properties handler rather than setting a field, so the fade time
    // arrives by the route a settings change would take. The value is in tenths of a second.
    void setFadeTenths(quint8 tenths) { onProjectPropertiesChange(tenths); }
    void setBlackoutFlag(bool on) { blackout = on ? 1 : 0; }
    void setStillSelected(bool on) { stillImageMode = on ? 1 : 0; }
    void setColourPreset(std::unique_ptr<ColourPreset> preset) { colourPreset = std::move(preset); }
    // Puts the active input and its state in place directly. A null state is accepted, which the
    // colour source mode test uses because it takes the format from the preset.
    void setInput(const VideoInputKey &key, std::shared_ptr<const VideoInputState> state)
    {
        activeVideoInput = key;
        activeInputState = std::move(state);
    }
    QuentSettings &quentSettings() { return quent; }
};

// A fixture at full gain in all three colours. The upper 48 bits of the node address are the
// card's MAC address and the low 16 bits number the fixture on that card: 0x0000112233440001 is
// fixture 1 on card 00:00:11:22:33:44. The port is an index into the processor's port list, not
// the identifier itself.
FixtureOutput fixtureRecord(qint32 x, qint32 y, quint16 width, quint16 height, qint16 port, quint64 node)
{
    FixtureOutput record;
    record.templateKey = 1;
    record.canvasX = x;
    record.canvasY = y;
    record.width = width;
    record.height = height;
    record.port = port;
    record.nodeAddress = node;
    record.redGain = record.greenGain = record.blueGain = 4095;
    return record;
}

using testing_support::encodedImage;

// Holds one processor on a simulated board with a database behind it. The constructor does not
// attach the platform, so tests of set-up can drive that step themselves, while most others call
// start. The helpers below read back what the board received, and the log they use is emptied at
// the end of start.
class NerinPanelProcessorTest : public ::testing::Test
{
protected:
    // The links are built from card and ports in the initialiser list. This works because both are
    // declared ahead of processor and members are initialised in declaration order, whatever the
    // order written here.
    NerinPanelProcessorTest()
        : db({{FRAME_STORE_METADATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store_metadata"), 64},
              {19, 0x80000000u, QStringLiteral("frame_store_data"), 64}}),
          processor(nullptr, fakeLinks(card, ports))
    {
        // The adjustment interface is a process-wide singleton, so regions left by an earlier test
        // have to be dropped before this one begins.
        MirelVideoInterface::instance().resetRegions();
        db.add(MISC_ARRAY_ID, std::make_unique<ProjectProperties>(), projectPropertiesRef.objectId);
        db.add(MISC_ARRAY_ID, std::make_unique<TestPatternProperties>(), testPatternPropertiesRef.objectId);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        db.add(PRESET_ARRAY_ID, std::make_unique<EditPreset>(), editPresetRef.objectId);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoTimingState>(), videoTimingStateRef.objectId);
    }
    // The singleton outlives this fixture. Its image buffer pointer is cleared here, before the
    // members are destroyed, so it does not keep pointing into a processor that is gone.
    ~NerinPanelProcessorTest() override { MirelVideoInterface::instance().setImageBuffer(nullptr); }

    // Opens everything with the card type and makes descriptors buildable (bit depth, trunks).
    void start(quint8 type = IoEth::BrisalBoard, std::map<quint32, quint32> trunks = {{0, 0}})
    {
        card.type = type;
        processor.attachPlatform();
        ASSERT_TRUE(processor.hardwareReady());
        processor.setOutputBitDepth(10);
        setNetworkState(trunks);
        processor.startOutput(QSize());
        // Gives tests a full-length array of default records, which produce no descriptors. One
        // test writes up to index 2199, so OutputCount has to stay at 2200 or more for it.
        processor.records().assign(PanelProcessor::OutputCount, FixtureOutput());
        // Drops the register writes and transfers of the set-up, so the counts a test makes
        // afterwards cover its own actions alone.
        fpga.board.log().clear();
    }

    void setNetworkState(const std::map<quint32, quint32> &trunks)
    {
        // The object may be added to the database once only, so later calls edit the existing one.
        // Tests that loop over several trunk layouts depend on this.
        if (!networkStateAdded) {
            db.add(MISC_STATE_ARRAY_ID, std::make_unique<PanelNetworkState>(0), panelNetworkStateRef.objectId);
            networkStateAdded = true;
        }
        Archive::EditTransaction transaction;
        auto *state = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
        // Clearing first makes the given map the whole state. Trunks from an earlier call would
        // otherwise survive beside the new ones.
        state->trunks.clear();
        for (const auto &trunk : trunks)
            state->trunks[trunk.first].distributionMode = trunk.second;
        transaction.commit();
    }

    // Reads the board's DMA memory as the device would see it: bytes are joined as little-endian
    // words explicitly, so the expected values hold on a host of either byte order.
    std::vector<quint32> wordsAt(quint64 address, size_t count)
    {
        const std::vector<uint8_t> bytes = fpga.board.dma().bytes(address, count * 4);
        std::vector<quint32> words(count);
        for (size_t i = 0; i < count; ++i)
            words[i] = qFromLittleEndian<quint32>(bytes.data() + 4 * i);
        return words;
    }
    // A descriptor is four words, so descriptor d begins at index 4 * d of the result.
    std::vector<quint32> descriptorWords(size_t descriptors) { return wordsAt(DescriptorAddress, descriptors * 4); }
    // Forty outputs with two words apiece. For output t, word 2t holds the first descriptor's low
    // eight index bits above a 24-bit pixel count, and word 2t + 1 holds the pace with the index's
    // high three bits at the bottom.
    std::vector<quint32> outputTable() { return wordsAt(OutputTableAddress, 80); }

    std::shared_ptr<Simulation::SchedulerControl> control()
    {
        return fpga.board.blockAt<Simulation::SchedulerControl>(0, 0);
    }
    std::shared_ptr<Simulation::SidController> sid()
    {
        return fpga.board.blockAt<Simulation::SidController>(0, Simulation::SidController::Offset);
    }
    std::shared_ptr<Simulation::SidImageDecoder> sidImages()
    {
        return fpga.board.dma().decoderAt<Simulation::SidImageDecoder>(Simulation::SidController::ImageBase);
    }
    // Register writes of BAR 0 in [from, to) since the log was cleared, as (offset, value).
    std::vector<std::pair<quint64, quint32>> writes(quint64 from, quint64 to)
    {
        std::vector<std::pair<quint64, quint32>> result;
        for (const BoardEvent &event : fpga.board.log().registerWrites(0, from, to))
            result.emplace_back(event.address, event.value);
        return result;
    }
    // Counts transfers towards the board in the event log. A rebuild that sends its tables adds
    // two, one for the descriptors and one for the output table.
    int dmaTransfers()
    {
        int count = 0;
        for (const BoardEvent &event : fpga.board.log().events())
            count += event.kind == BoardEvent::Kind::DmaToDevice ? 1 : 0;
        return count;
    }

    // The rate reaches the processor through the database. Zero and negative rates can be set too
    // and stand for a missing timing reference.
    void setReferenceRate(double rate)
    {
        Archive::EditTransaction transaction;
        Archive::editObject(videoTimingStateRef).as<VideoTimingState>()->outputFrameRate = rate;
        transaction.commit();
    }

    // Declaration order matters from here down. The simulated board and the database come first so
    // that they exist while the processor is built and are still there while it is destroyed.
    HardwareTest::SimulatedFpga fpga;
    object_test::ProjectTestDatabase db;
    bool networkStateAdded = false;
    CardRecord card;
    // The first identifier needs more than one byte, so a test can see both halves of the port
    // field in a descriptor: 0x203 splits into nibble 3 and byte 0x20. Output 1 has identifier 5
    // rather than 1, which exposes code that writes the index instead of the identifier.
    std::vector<quint16> ports{0x203, 5, 3, 4, 5, 6, 7, 8};
    TestNerin processor;
};

} // namespace nerin_test

using namespace nerin_test;

// ---- Set-up and output control ----

TEST_F(NerinPanelProcessorTest, PortAddressesOnFourOrEightPorts)
{
    for (const quint8 type : {IoEth::OstrelBoard, IoEth::BrisalBoard}) {
        SCOPED_TRACE(int(type));
        // A fresh board per card type keeps the two logs apart. The fixture's own processor is not
        // attached in this test.
        HardwareTest::SimulatedFpga board;
        CardRecord cardRecord;
        cardRecord.type = type;
        TestNerin nerin(nullptr, fakeLinks(cardRecord, ports));
        nerin.attachPlatform();
        ASSERT_TRUE(nerin.hardwareReady());
        std::vector<std::pair<quint64, quint32>> expected;
        // The register at 4 * port takes the last three address bytes. For port 3 that is offset
        // 12 and value 0xA3B3C3.
        for (quint32 port = 0; port < (type == IoEth::OstrelBoard ? 4u : 8u); ++port)
            expected.emplace_back(4 * port, (0xA0 + port) << 16 | (0xB0 + port) << 8 | (0xC0 + port));
        std::vector<std::pair<quint64, quint32>> got;
        // The range spans eight registers for both card types, so on the four-port card a stray
        // write to 0x10 or above would fail the comparison.
        for (const BoardEvent &event : board.board.log().registerWrites(0, 0, 0x20))
            got.emplace_back(event.address, event.value);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(nerin.isOstrelCard(), type == IoEth::OstrelBoard);
        // The local processor dies at the end of the iteration, earlier than the fixture's
        // destructor clears the pointer, so the singleton has to let go of its buffer here.
        MirelVideoInterface::instance().setImageBuffer(nullptr);
    }
}

// After set-up the adjustment interface must already hold the processor's image buffer with a
// filled-in header. Palette entry n lies at byte 32 + 4n, so entry 5 is read at 52. The last byte
// is read as well, to show that the buffer really extends to its declared size and ends in zero.
TEST_F(NerinPanelProcessorTest, EcoHeaderAndAdjustmentImageHandOver)
{
    start();
    const uchar *image = MirelVideoInterface::instance().imageBuffer();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(qFromLittleEndian<quint32>(image), 0x08D41096u);
    // The adjustment interface's palette: entry 0 white, 1 black, 2 grey; 5 onwards black.
    EXPECT_EQ(qFromLittleEndian<quint32>(image + 32), 0xFFFFFFu);
    EXPECT_EQ(qFromLittleEndian<quint32>(image + 36), 0u);
    EXPECT_EQ(qFromLittleEndian<quint32>(image + 40), 0x7D7D7Du);
    EXPECT_EQ(qFromLittleEndian<quint32>(image + 52), 0u);
    EXPECT_EQ(image[NerinPanelProcessor::EcoBufferBytes - 1], 0);
}

TEST_F(NerinPanelProcessorTest, FailedSetUpIsReportedOnceAndLeavesTheClosedBlocksAlone)
{
    testing_support::LogCapture log;
    fpga.shim.failMapNumber = 1; // the scheduler's first window
    // Capturing starts before the set-up and ends after the last operation, so one string covers
    // both the failure message and anything the later calls might add.
    testing::internal::CaptureStderr();
    processor.attachPlatform();
    processor.attachPlatform(); // a second set-up changes nothing
    EXPECT_FALSE(processor.hardwareReady());
    ASSERT_NE(processor.hardwareError(), nullptr);
    EXPECT_STREQ(processor.hardwareError(), "NerinPanelProcessor: Failed to initialise scheduler\n");
    // The port list is available even though the hardware failed to open.
    EXPECT_EQ(processor.portIdentifiers(), ports);
    // From here on each call would normally touch the scheduler. With the window unmapped they
    // have to return without a register write and without a further message.
    fpga.board.log().clear();
    processor.setOutputBitDepth(10);
    processor.startOutput(QSize());
    processor.setBlackout(true);
    processor.setFrameRemapping(true, 3, {});
    processor.records().assign(4, fixtureRecord(0, 0, 8, 8, 0, 0x10000));
    processor.rebuildDescriptors(1);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The handle's own message and ours, once; nothing from the operations that followed.
    const std::string ours = "NerinPanelProcessor: Failed to initialise scheduler\n";
    ASSERT_GE(errors.size(), ours.size());
    EXPECT_EQ(errors.substr(errors.size() - ours.size()), ours);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
    EXPECT_TRUE(writes(0, 0x100000).empty());
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &line) { return line.find("Failed to initialise") != line.npos; }),
              1);
}

// The fade step is the full range of 131072 divided by the number of frames in the fade, negative
// when going to black and positive when coming back. Ten tenths at 60 Hz are 60 frames, giving
// 2184.5 and so 2185; twenty tenths at 50 Hz are 100 frames, giving 1310.7 and so 1311. Without a
// fade or a usable rate the whole range is one step.
TEST_F(NerinPanelProcessorTest, BlackoutFadeSteps)
{
    start();
    struct Case
    {
        quint8 tenths;
        double rate;
        qint32 on, off;
    } cases[] = {
        {0, 60.0, -131072, 131072}, // immediate
        {10, 60.0, -2185, 2185},     {20, 50.0, -1311, 1311},
        {10, 0.0, -131072, 131072}, // no timing reference: immediate
        {10, -5.0, -131072, 131072},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.tenths) + " " + std::to_string(c.rate));
        processor.setFadeTenths(c.tenths);
        setReferenceRate(c.rate);
        processor.setBlackout(true);
        // The register is unsigned, so the value is cast back to read the negative step.
        EXPECT_EQ(qint32(control()->written(0x28)), c.on);
        processor.setBlackout(false);
        EXPECT_EQ(qint32(control()->written(0x28)), c.off);
    }
}

// Entries beyond the list in use must be written as zero, or they would keep what an earlier,
// longer remapping left there. The five settings are more than any case uses: factor 3 takes the
// first three, while factor 1 and the disabled state take none.
TEST_F(NerinPanelProcessorTest, FrameRemappingWritesAllTenEntries)
{
    start();
    std::vector<FrameRemappingSettings> entries(5);
    entries[0].setVideoOffset(QPoint(10, -2));
    entries[1].setColour(QColor(0x12, 0x34, 0x56));
    entries[2].setVideoOffset(QPoint(0, 7));
    entries[3].setVideoOffset(QPoint(1, 1));
    entries[4].setVideoOffset(QPoint(2, 2));
    struct Case
    {
        bool enabled;
        quint32 factor;
        int fromList;
    } cases[] = {{true, 1, 0}, {true, 3, 3}, {false, 4, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.factor);
        fpga.board.log().clear();
        processor.setFrameRemapping(c.enabled, c.factor, entries);
        // The ten writes go to one register, so the log is needed here; reading the register back
        // would show the last entry alone.
        const auto written = writes(0x44, 0x48);
        ASSERT_EQ(written.size(), 10u);
        for (quint32 i = 0; i < 10; ++i) {
            quint32 entry = 0;
            if (int(i) < c.fromList) {
                const FrameRemappingSettings &e = entries[i];
                entry = e.isColour() ? Hardware::FpgaNetwork::overlayColourEntry(0x12, 0x34, 0x56)
                                     : Hardware::FpgaNetwork::overlayPositionEntry(qint16(e.videoOffset().x()),
                                                                                   qint16(e.videoOffset().y()));
            }
            // The entry number sits in the top four bits. With factor 3, write 3 is therefore
            // 0x30000000, an entry number with an empty setting.
            EXPECT_EQ(written[i].second, i << 28 | entry) << i;
        }
    }
}

// Builds the signal by hand without touching the database, so a test can present any pair of
// states. The signal's constructor takes the new state first and the old one second, the reverse
// of this function's parameters.
Archive::ObjectChangeSignal networkChange(Archive::DatabaseId db, std::map<quint32, quint32> before,
                                          std::map<quint32, quint32> after)
{
    auto oldState = std::make_unique<PanelNetworkState>(0);
    auto newState = std::make_unique<PanelNetworkState>(0);
    for (const auto &t : before)
        oldState->trunks[t.first].distributionMode = t.second;
    for (const auto &t : after)
        newState->trunks[t.first].distributionMode = t.second;
    return Archive::ObjectChangeSignal(db, MISC_STATE_ARRAY_ID, panelNetworkStateRef.objectId,
                                       Archive::ConstObjectPtr(std::move(newState)),
                                       Archive::ConstObjectPtr(std::move(oldState)));
}

// Trunk 2 changes from mode 0 to mode 1, which on the Ostrel card would write two registers and
// call the card. The Brisal card has no such handling, so neither the scheduler nor the card may
// hear of it.
TEST_F(NerinPanelProcessorTest, TrunkModeChangesOnBrisalDoNothing)
{
    start(IoEth::BrisalBoard, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    processor.onPanelNetworkStateChange(networkChange(db.id(), {{2, 0}}, {{2, 1}}));
    EXPECT_TRUE(writes(0, 0x100).empty());
    EXPECT_TRUE(card.trunkModes.empty());
}

// A mode change goes to two scheduler registers and to the I/O card. Trunk n uses 0x34 + 4n and
// 0x4C + 4n, so trunk 2 is 0x3C and 0x54. Passing the same state twice must cause nothing, which
// shows that the handler compares old and new.
TEST_F(NerinPanelProcessorTest, TrunkModeChangesOnOstrel)
{
    const std::map<quint32, quint32> sorel{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    start(IoEth::OstrelBoard, sorel);
    processor.onPanelNetworkStateChange(networkChange(db.id(), sorel, sorel));
    EXPECT_TRUE(writes(0, 0x100).empty());
    EXPECT_TRUE(card.trunkModes.empty());
    processor.onPanelNetworkStateChange(networkChange(db.id(), sorel, {{0, 0}, {1, 0}, {2, 1}, {3, 0}}));
    EXPECT_EQ(writes(0, 0x7C), (std::vector<std::pair<quint64, quint32>>{{0x3C, 1}, {0x54, 1}}));
    EXPECT_EQ(card.trunkModes, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(writes(0x7C, 0x80).size(), 1u); // the rebuild's commit
    // A trunk that leaves the map goes back to Sorel.
    fpga.board.log().clear();
    processor.onPanelNetworkStateChange(networkChange(db.id(), {{0, 0}, {1, 0}, {2, 1}, {3, 0}}, {{0, 0}, {1, 0}}));
    // Trunk 3 was in mode 0 already and is written all the same, because leaving the map is
    // enough. Trunks 0 and 1 are unchanged and stay silent.
    EXPECT_EQ(writes(0, 0x7C), (std::vector<std::pair<quint64, quint32>>{{0x3C, 0}, {0x54, 0}, {0x40, 0}, {0x58, 0}}));
    // The card record is not cleared between the steps, so the first entry is still the change
    // from the earlier signal.
    EXPECT_EQ(card.trunkModes, (std::vector<std::pair<int, int>>{{2, 1}, {2, 0}, {3, 0}}));
}

// Starting output again after the network state object was removed must not wipe the trunk details
// loaded before. The rebuild's single commit proves it, since a rebuild without trunks stops
// before committing.
TEST_F(NerinPanelProcessorTest, NetworkStateLoadKeepsTrunksWithoutTheObject)
{
    start();
    EXPECT_EQ(control()->written(0x2C), 1u);
    ASSERT_FALSE(card.redundancy.empty());
    {
        Archive::EditTransaction transaction;
        Archive::removeObject(MISC_STATE_ARRAY_ID, Archive::getObject(panelNetworkStateRef));
        transaction.commit();
    }
    processor.startOutput(QSize());
    processor.records()[0] = fixtureRecord(0, 0, 8, 8, 0, 0x10000);
    processor.rebuildDescriptors(1);
    EXPECT_EQ(writes(0x7C, 0x80).size(), 1u);
    processor.releaseResources();
    EXPECT_EQ(processor.currentBitDepth(), 0u);
}

// ---- Descriptors ----

TEST_F(NerinPanelProcessorTest, DescriptorExamplesWordForWord)
{
    start();
    auto &records = processor.records();
    // Two fixtures of one card on output 0 (port 0x203): the first says another follows.
    records[0] = fixtureRecord(100, 50, 128, 64, 0, 0x0000112233440001ull);
    records[0].rotation = 90;
    records[1] = fixtureRecord(100, 50, 128, 64, 0, 0x0000112233440002ull);
    // One on output 1 (port 5), last of its card, firmware flag set.
    records[2] = fixtureRecord(0, 0, 128, 64, 1, 0x000000DDEEFF0001ull);
    records[2].greenGain = 2048;
    records[2].blueGain = 0;
    records[2].flags = FixtureOutputFlag::LegacyFirmware;
    processor.rebuildDescriptors(0xFFFFFFFF);
    const auto words = descriptorWords(3);
    // Reading 0x88010180 from the left: width 128 starts at bit 20, height 64 at bit 10, rotation
    // code 1 at bit 8, and bit 7 says that another fixture of the same card follows.
    EXPECT_EQ(words[0], 0x88010180u);
    EXPECT_EQ(words[1], 0x00C3260Cu);
    EXPECT_EQ(words[2], 0x38008008u);
    // The upper 24 bits are the last three bytes of the card's address, 22:33:44, and the low byte
    // is the upper part of port 0x203. Its lower four bits, 3, are the top nibble of the word
    // before.
    EXPECT_EQ(words[3], 0x22334420u);
    EXPECT_EQ(words[8], 0x08010040u);
    EXPECT_EQ(words[9], 0x00C00600u);
    EXPECT_EQ(words[10], 0x58004000u);
    EXPECT_EQ(words[11], 0xDDEEFF00u);
    const auto table = outputTable();
    // Output 0 starts at descriptor 0 and has two fixtures of 8192 pixels. Output 1 follows with
    // start index 2 and a single fixture.
    EXPECT_EQ(table[0], 0u << 24 | 2 * 128 * 64);
    EXPECT_EQ(table[2], 2u << 24 | 128 * 64);
}

// Rotation is stored as a number of quarter turns. Minus 90 wraps to 3, the same as 270, and
// angles that are not a multiple of 90 fall back to no rotation.
TEST_F(NerinPanelProcessorTest, RotationTable)
{
    start();
    const std::pair<qint16, quint32> cases[] = {{0, 0}, {90, 1}, {180, 2}, {270, 3}, {-90, 3}, {45, 0}, {-45, 0}};
    for (const auto &c : cases) {
        processor.records()[0] = fixtureRecord(0, 0, 4, 4, 0, 0x10000);
        processor.records()[0].rotation = c.first;
        processor.rebuildDescriptors(1);
        EXPECT_EQ(descriptorWords(1)[0] >> 8 & 3, c.second) << c.first;
    }
}

// Within an output the descriptors are sorted by node address, whatever the order of the records.
// The follow bit is set when the next descriptor belongs to the same card, so it has to be worked
// out after sorting. The widths act as labels: the records' 3, 1, 2, 4 must come out as 4, 1, 2,
// 3.
TEST_F(NerinPanelProcessorTest, CardOrderAndFollowBit)
{
    start();
    auto &records = processor.records();
    // Three fixtures of card 00:00:00:AA:BB:CC and one of the lower card 00:00:00:11:22:33.
    records[0] = fixtureRecord(0, 0, 4, 4, 2, 0x000000AABBCC0003ull);
    records[1] = fixtureRecord(0, 0, 4, 4, 2, 0x000000AABBCC0001ull);
    records[2] = fixtureRecord(0, 0, 4, 4, 2, 0x000000AABBCC0002ull);
    records[3] = fixtureRecord(0, 0, 4, 4, 2, 0x0000001122330001ull);
    records[0].width = 3;
    records[1].width = 1;
    records[2].width = 2;
    processor.rebuildDescriptors(4);
    const auto words = descriptorWords(4);
    const quint32 follow[] = {0, 0x80, 0x80, 0};
    const quint32 mac[] = {0x112233, 0xAABBCC, 0xAABBCC, 0xAABBCC};
    const quint32 width[] = {4, 1, 2, 3};
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(words[4 * d] & 0x80, follow[d]) << d;
        EXPECT_EQ(words[4 * d + 3] >> 8, mac[d]) << d;
        EXPECT_EQ(words[4 * d] >> 20 & 0x3FF, width[d]) << d;
    }
    const auto table = outputTable();
    EXPECT_EQ(table[4], 0u << 24 | (4 + 1 + 2 + 3) * 4);
    EXPECT_EQ(table[6], 4u << 24); // output 3 starts after the four
}

// With no fixtures there is nothing to transfer, so the commit register gets 0 and no DMA takes
// place. The second half places one 4 x 4 fixture on output 5: that entry has 16 pixels, the
// entries before it start at 0, and the ones after it start at descriptor 1.
TEST_F(NerinPanelProcessorTest, EmptyProjectCommitsNoTables)
{
    start();
    processor.rebuildDescriptors(0xFFFFFFFF);
    const auto written = writes(0x7C, 0x80);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].second, 0u);
    EXPECT_EQ(dmaTransfers(), 0);
    // The buffer holds the defaults even though it was not sent.
    processor.records()[0] = fixtureRecord(0, 0, 4, 4, 5, 0x10000);
    // The argument is 1 although the fixture is on output 5, and the table sent still contains
    // that output.
    processor.rebuildDescriptors(1);
    const auto sent = outputTable();
    for (int t = 0; t < 40; ++t) {
        EXPECT_EQ(sent[2 * t + 1], 0x140000u) << t;
        EXPECT_EQ(sent[2 * t], t == 5 ? 16u : t > 5 ? 1u << 24 : 0u) << t;
    }
}

// On a trunk in mode 1 the fixtures of its direct port are shared between two streams, which use
// the first two of the trunk's ten outputs. The two equal fixtures on trunk 1 land on one stream
// apiece and get equal paces. The cases without fixtures show the paces each depth gives to idle
// streams.
TEST_F(NerinPanelProcessorTest, TarvoStreamPaces)
{
    struct Case
    {
        quint8 depth;
        quint32 trunk;
        int fixtures;
        quint32 pace0, pace1;
    } cases[] = {
        {10, 1, 2, 0x471C8, 0x471C8},
        {8, 0, 0, 0x35558, 0x6AAA8},
        {12, 2, 0, 0x268E0, 0x1C9248},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.depth));
        HardwareTest::SimulatedFpga board;
        CardRecord ostrelCard;
        ostrelCard.type = IoEth::OstrelBoard;
        // Ostrel units name their trunk ports after the eight channel ports.
        std::vector<quint16> ostrelPorts(48);
        for (size_t n = 0; n < ostrelPorts.size(); ++n)
            ostrelPorts[n] = quint16(0x100 + n);
        TestNerin nerin(nullptr, fakeLinks(ostrelCard, ostrelPorts));
        nerin.attachPlatform();
        nerin.setOutputBitDepth(c.depth);
        setNetworkState({{c.trunk, 1}});
        nerin.startOutput(QSize());
        nerin.records().assign(8, FixtureOutput());
        // Outputs 44 to 47 are the direct ports of trunks 0 to 3, so trunk 1 is addressed as
        // output 45.
        for (int f = 0; f < c.fixtures; ++f)
            nerin.records()[f] = fixtureRecord(0, 0, 10, 10, qint16(44 + c.trunk), 0x10000 + f);
        // Something on output 7 so that the tables are sent; a fixture too wide for its fields
        // takes no share of the trunk.
        nerin.records()[6] = fixtureRecord(0, 0, 1024, 10, qint16(44 + c.trunk), 0x80000);
        nerin.records()[7] = fixtureRecord(0, 0, 1, 1, 7, 0x90000);
        nerin.rebuildDescriptors(0xFFFFFFFF);
        const std::vector<uint8_t> bytes = board.board.dma().bytes(OutputTableAddress, 320);
        const auto word = [&](int i) { return qFromLittleEndian<quint32>(bytes.data() + 4 * i); };
        const int first = int(c.trunk) * 10;
        // The low three bits belong to the start index and not to the pace, so they are masked off
        // before comparing.
        EXPECT_EQ(word(2 * first + 1) & ~7u, c.pace0);
        EXPECT_EQ(word(2 * (first + 1) + 1) & ~7u, c.pace1);
        if (c.fixtures == 2) {
            EXPECT_EQ(word(2 * first) & 0xFFFFFF, 100u);
            EXPECT_EQ(word(2 * (first + 1)) & 0xFFFFFF, 100u);
        }
        MirelVideoInterface::instance().setImageBuffer(nullptr);
    }
}

// The unit's own port list, built from the panel-network interfaces that exist: in a network and
// mount namespace of this process, veth ends named as the bring-up names the VLAN interfaces.
class UnitPanelPorts
{
public:
    // The private remount keeps the new sysfs mount from spreading to the rest of the system, and
    // sysfs has to be mounted again because a mount shows the interfaces of the network namespace
    // it was made in. Failures are stored in error because a constructor cannot use the fatal
    // assertions; the test checks ok instead.
    explicit UnitPanelPorts(const QStringList &names)
    {
        if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0) {
            error = strerror(errno);
            return;
        }
        // The links are created by one ip process reading a batch from its standard input, which
        // spares a process per interface. The numbered peer names keep the far ends distinct. The
        // child inherits the namespaces entered above.
        QByteArray batch;
        for (int n = 0; n < names.size(); ++n)
            batch += QStringLiteral("link add %1 type veth peer name peer%2\n").arg(names[n]).arg(n).toUtf8();
        QProcess ip;
        ip.start(QStringLiteral("ip"), {QStringLiteral("-batch"), QStringLiteral("-")});
        ip.write(batch);
        ip.closeWriteChannel();
        if (!ip.waitForFinished(60000) || ip.exitCode() != 0) {
            error = "ip: " + ip.readAllStandardError().toStdString();
            return;
        }
        // The interface table is read after the links exist, since it has to find them.
        if (!networkInterfacesInit()) {
            error = "no network interface table";
            return;
        }
        ok = true;
    }
    // Clears the cached port lists and the interface table, which later tests would otherwise see.
    // The namespaces themselves are not left.
    ~UnitPanelPorts()
    {
        Hardware::resetPanelInterfaceLists();
        shutdownNetworkInterfaces();
    }

    bool ok = false;
    std::string error;
};

// Output ports of product type 7 in the bring-up's order: the channels of trunks A to D, each
// trunk's channel 15 (its switch port), then each trunk's direct port, which feeds Tarvo cards.
QStringList ostrelInterfaceNames()
{
    // The position in this list is the output number. Channel c of trunk t is at 10 * (t - 1) + c
    // - 1, so trunk 2, channel 4 is output 13; the switch ports follow at 40 to 43 and the direct
    // ports at 44 to 47, 48 in total.
    QStringList names;
    for (int trunk = 1; trunk <= 4; ++trunk)
        for (int c = 1; c <= 10; ++c)
            names << IoEth::trunkEndpointInterfaceName(trunk, IoEth::TrunkEndpoint::channel(c));
    for (int trunk = 1; trunk <= 4; ++trunk)
        names << IoEth::trunkEndpointInterfaceName(trunk, IoEth::TrunkEndpoint::channel(15));
    for (int trunk = 1; trunk <= 4; ++trunk)
        names << IoEth::trunkEndpointInterfaceName(trunk, IoEth::TrunkEndpoint::directEndpoint());
    return names;
}

// The port of a descriptor: bits 3-0 in word 2's top nibble, bits 11-4 in word 3's low byte.
quint32 descriptorPort(const std::vector<quint32> &words, size_t descriptor)
{
    // With word 2 as 0x38008008 and word 3 as 0x22334420 this gives 3 | 0x20 << 4, which is 0x203.
    return words[4 * descriptor + 2] >> 28 | (words[4 * descriptor + 3] & 0xFF) << 4;
}

TEST_F(NerinPanelProcessorTest, OstrelFixturesReachTheirDescriptorsThroughTheUnitsPortList)
{
    SKIP_UNLESS_ROOT("make the unit's panel-network interfaces in a namespace");
    UnitPanelPorts unit(ostrelInterfaceNames());
    ASSERT_TRUE(unit.ok) << unit.error;
    Hardware::setPanelProductType(7);

    HardwareTest::SimulatedFpga board;
    CardRecord ostrel;
    ostrel.type = IoEth::OstrelBoard;
    NerinUnitLinks links = fakeLinks(ostrel, {});
    // Takes the unit's real port list while the card stays fake, so the whole path from interface
    // names to descriptors is under test. The product type has to be set beforehand, because the
    // list depends on it.
    links.panelPortIds = NerinUnitLinks::unit().panelPortIds;
    TestNerin nerin(nullptr, links);
    nerin.attachPlatform();
    ASSERT_TRUE(nerin.hardwareReady());
    const std::vector<quint16> &ids = nerin.portIdentifiers();
    ASSERT_EQ(ids.size(), 48u);
    EXPECT_EQ(ids[0], 0x301); // trunk A, channel 1
    EXPECT_EQ(ids[13], 0x504); // trunk B, channel 4
    EXPECT_EQ(ids[40], 0x30F); // trunk A, channel 15
    EXPECT_EQ(ids[45], 0x400); // trunk B, direct

    nerin.setOutputBitDepth(10);
    setNetworkState({{0, 0}, {1, 1}}); // trunk A feeds Sorel boxes, trunk B Tarvo cards
    nerin.startOutput(QSize());
    testing_support::LogCapture log;
    auto &records = nerin.records();
    // Three records are enough; the processor works with the length it finds.
    records.assign(3, FixtureOutput());
    // A Sorel box's output: output 13, sub-port 2.
    records[0] = fixtureRecord(0, 0, 10, 10, 13, 0x0000000000AA0001ull);
    records[0].portByte = 2;
    // A Tarvo card on trunk B's direct port: output 45, card 1 behind it.
    records[1] = fixtureRecord(0, 0, 20, 10, 45, 0x0000000000BB0001ull);
    records[1].portByte = 1;
    // A trunk's switch port carries no fixtures: left out.
    records[2] = fixtureRecord(0, 0, 5, 5, 41, 0x0000000000CC0001ull);
    nerin.rebuildDescriptors(0xFFFFFFFF);
    EXPECT_TRUE(log.contains("1 fixtures left out of the panel descriptors"));

    const std::vector<uint8_t> bytes = board.board.dma().bytes(DescriptorAddress, 2 * 16);
    std::vector<quint32> words(8);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = qFromLittleEndian<quint32>(bytes.data() + 4 * i);
    // In output order: trunk B's first Tarvo stream (output 10) before output 13.
    EXPECT_EQ(words[3] >> 8, 0xBBu);
    // On this card the descriptor does not carry the full identifier. The port field joins the
    // identifier's low byte with the sub-port shifted up four bits, so 0x400 with sub-port 1
    // becomes 0x10 and 0x504 with sub-port 2 becomes 0x24.
    EXPECT_EQ(descriptorPort(words, 0), quint32(1 << 4 | 0x00)); // 0x400's low byte, sub-port 1
    EXPECT_EQ(words[7] >> 8, 0xAAu);
    EXPECT_EQ(descriptorPort(words, 1), quint32(2 << 4 | 0x04)); // 0x504's low byte, sub-port 2
    const std::vector<uint8_t> table = board.board.dma().bytes(OutputTableAddress, 320);
    const auto entry = [&](int output) { return qFromLittleEndian<quint32>(table.data() + 8 * output); };
    EXPECT_EQ(entry(10), 0u << 24 | 200u);
    EXPECT_EQ(entry(13), 1u << 24 | 100u);
    MirelVideoInterface::instance().setImageBuffer(nullptr);
}

// The eight-port card uses the identifiers as they are, 1 to 8. The record sets a sub-port on
// purpose to show that it is ignored: output 5 yields plain 6 and not 3 << 4 | 6.
TEST_F(NerinPanelProcessorTest, BrisalFixturesReachTheirDescriptorsThroughTheUnitsPortList)
{
    SKIP_UNLESS_ROOT("make the unit's panel-network interfaces in a namespace");
    QStringList names;
    for (int port = 1; port <= 8; ++port)
        names << QStringLiteral("nerin0.port%1").arg(port);
    UnitPanelPorts unit(names);
    ASSERT_TRUE(unit.ok) << unit.error;
    Hardware::setPanelProductType(8);

    HardwareTest::SimulatedFpga board;
    CardRecord brisal;
    NerinUnitLinks links = fakeLinks(brisal, {});
    links.panelPortIds = NerinUnitLinks::unit().panelPortIds;
    TestNerin nerin(nullptr, links);
    nerin.attachPlatform();
    ASSERT_TRUE(nerin.hardwareReady());
    EXPECT_EQ(nerin.portIdentifiers(), (std::vector<quint16>{1, 2, 3, 4, 5, 6, 7, 8}));

    nerin.setOutputBitDepth(10);
    setNetworkState({{0, 0}});
    nerin.startOutput(QSize());
    auto &records = nerin.records();
    records.assign(1, FixtureOutput());
    records[0] = fixtureRecord(0, 0, 10, 10, 5, 0x0000000000DD0001ull);
    records[0].portByte = 3; // no sub-port on the eight-port card
    nerin.rebuildDescriptors(0xFFFFFFFF);
    const std::vector<uint8_t> bytes = board.board.dma().bytes(DescriptorAddress, 16);
    std::vector<quint32> words(4);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = qFromLittleEndian<quint32>(bytes.data() + 4 * i);
    EXPECT_EQ(words[3] >> 8, 0xDDu);
    EXPECT_EQ(descriptorPort(words, 0), 6u);
    MirelVideoInterface::instance().setImageBuffer(nullptr);
}

TEST_F(NerinPanelProcessorTest, SchedulerThatNeverTakesTablesIsWaitedForEachRebuild)
{
    start();
    processor.records()[0] = fixtureRecord(0, 0, 4, 4, 0, 0x10000);
    // A scheduler that takes the tables ends the wait by its ready bit, not by the time-out.
    testing::internal::CaptureStderr();
    processor.rebuildDescriptors(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto ready = processor.boardWaits().schedulerReady;
    // Forces the register to read as zero, so the ready bit cannot appear and both following
    // rebuilds run into the time-out.
    fpga.board.stickBits(0, 0x7C, 0xFFFFFFFF, 0);
    testing::internal::CaptureStderr();
    processor.rebuildDescriptors(1);
    processor.rebuildDescriptors(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Wait for scheduler ready timed out\nWait for scheduler ready timed out\n");
    // The wait of the successful rebuild is subtracted first. One millisecond per wait is allowed
    // for timer rounding.
    EXPECT_GE(processor.boardWaits().schedulerReady - ready,
              2 * std::chrono::milliseconds(Hardware::FpgaNetwork::SchedulerReadyWaitMs - 1));
    EXPECT_EQ(processor.boardWaits().sidMode.count(), 0);
    // Three rebuilds with two transfers apiece, so the two timed-out ones sent their tables as
    // well.
    EXPECT_EQ(dmaTransfers(), 6); // the tables go anyway
}

// A fixture goes to the stream with the smaller pixel total, and a tie goes to stream 0. The
// totals run 500 and 0, then 500 and 300, then 500 and 600. An unsupported bit depth is logged and
// leaves a fallback share of 6.0 rather than zero.
TEST(StreamBandwidth, AssignsToTheStreamWithFewerPixels)
{
    StreamBandwidth bandwidth(10);
    EXPECT_EQ(bandwidth.assign(500), 0);
    EXPECT_EQ(bandwidth.assign(300), 1);
    EXPECT_EQ(bandwidth.assign(300), 1);
    testing_support::LogCapture log;
    StreamBandwidth unknown(9);
    EXPECT_DOUBLE_EQ(unknown.share(0), 6.0);
    EXPECT_TRUE(log.contains("Bit Depth for Tarvo stream missing or malformed"));
}

// The bit depth is checked before the trunks, so the test restores one at a time to reach both
// messages. Neither refusal may commit or transfer anything, and the tables on the board stay as
// they were.
TEST_F(NerinPanelProcessorTest, RebuildNeedsBitDepthAndTrunks)
{
    start();
    testing_support::LogCapture log;
    processor.records()[0] = fixtureRecord(0, 0, 4, 4, 0, 0x10000);
    processor.releaseResources(); // bit depth 0, trunks gone
    processor.rebuildDescriptors(1);
    EXPECT_TRUE(log.contains("Current bit depth not set, failed to rebuild descriptors."));
    processor.setOutputBitDepth(8);
    processor.rebuildDescriptors(1);
    EXPECT_TRUE(log.contains("Current Trunk Details not found, failed to rebuild descriptors."));
    EXPECT_TRUE(writes(0x7C, 0x80).empty());
    EXPECT_EQ(dmaTransfers(), 0);
}

// Of the 2200 fixtures five cannot be described, leaving 2195. The tables hold 2048, so another
// 147 are dropped. The two groups are counted and logged separately.
TEST_F(NerinPanelProcessorTest, FixturesBeyondTheTablesAreLeftOut)
{
    start();
    testing_support::LogCapture log;
    auto &records = processor.records();
    for (quint32 i = 0; i < 2200; ++i)
        records[i] = fixtureRecord(0, 0, 2, 2, qint16(i % 8), 0x10000ull * (i + 1));
    // Outputs without a bucket or port identifier, sizes and positions the fields cannot take.
    records[2200 - 1].port = 41;
    records[2200 - 2].port = 50;
    records[2200 - 3].width = 1024;
    records[2200 - 4].canvasX = 6144;
    records[2200 - 5].canvasY = -2049;
    processor.rebuildDescriptors(0xFFFFFFFF);
    EXPECT_TRUE(log.contains("5 fixtures left out of the panel descriptors"));
    EXPECT_TRUE(log.contains("147 fixtures beyond the 2048 panel descriptors"));
    std::vector<quint64> lengths;
    for (const BoardEvent &event : fpga.board.log().events())
        if (event.kind == BoardEvent::Kind::DmaToDevice)
            lengths.push_back(event.value);
    // 2048 descriptors of 16 bytes and 40 table entries of 8 bytes, in that order.
    EXPECT_EQ(lengths, (std::vector<quint64>{32768, 320}));
    // Start indices above 255 carry their high bits in word 1.
    const auto table = outputTable();
    quint32 total = 0;
    for (int t = 0; t < 40; ++t) {
        // The start index is put together from eight bits in the first word and three in the
        // second. Index 300, for example, is stored as 44 and 1.
        const quint32 start = table[2 * t] >> 24 | (table[2 * t + 1] & 7) << 8;
        EXPECT_EQ(start, total & 0x7FF) << t; // 11 bits: the empty outputs after 2048 read 0
        // Every fixture here is 2 x 2, so dividing the pixel count by four gives the number of
        // descriptors.
        total += (table[2 * t] & 0xFFFFFF) / 4;
    }
    EXPECT_EQ(total, 2048u);
}

// ---- SID ----

TEST_F(NerinPanelProcessorTest, AdjustmentImageTransfersOnlyInModeOne)
{
    // Takes the SID through modes 0, 2 and 0 again with an attempted transfer in each, and then
    // mode 1, where the transfer has to happen. Mode 0 is video, 1 the adjustment image and 2 an
    // opaque still.
    start();
    processor.transferMirelImage(); // mode 0
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    processor.setStillShown(true);
    processor.showStillImage(encodedImage(image), QSize(8, 8), 0, 0); // mode 2
    processor.transferMirelImage();
    processor.setStillShown(false);
    processor.setStillImageActive(false);
    sidImages()->clear();
    processor.transferMirelImage(); // mode 0 again
    EXPECT_TRUE(sidImages()->transfers().empty());
    // The offset changes after the earlier transfers, so the adjustment image landing at 0x2000
    // shows that it is read at the time of the transfer.
    sid()->setBufferOffset(0x2000);
    processor.setMirelMode(true);
    processor.transferMirelImage();
    const auto transfers = sidImages()->transfers();
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].offset, 0x2000u);
    EXPECT_EQ(transfers[0].length, 2344u * 4096);
    // The transfer list was cleared above but this count was not, so it also shows that the
    // attempt in mode 2 sent nothing.
    EXPECT_EQ(sid()->deliveries(), 2); // the still's and the adjustment image's
    EXPECT_EQ(sid()->requestedModes(), (std::vector<quint32>{2, 0, 1}));
}

// The picture takes 1920 * 1080 * 4 = 8294400 bytes, exactly 2025 pages. The 32-byte header in
// front of it pushes the end into one more page, hence 2026. Width and height are 16-bit values at
// bytes 0 and 2, and the first pixel follows at byte 32.
TEST_F(NerinPanelProcessorTest, OpaqueStillImageHeaderPagesAndMode)
{
    start();
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 85));
    processor.setStillShown(true);
    processor.showStillImage(encodedImage(image), QSize(1920, 1080), 1, 0);
    const auto transfers = sidImages()->transfers();
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].length, 2026u * 4096);
    EXPECT_EQ(sid()->requestedModes(), (std::vector<quint32>{2}));
    EXPECT_EQ(processor.currentSidMode(), 2u);
    const auto header = fpga.board.dma().bytes(Simulation::SidController::ImageBase, 40);
    EXPECT_EQ(qFromLittleEndian<quint16>(header.data()), 1920);
    EXPECT_EQ(qFromLittleEndian<quint16>(header.data() + 2), 1080);
    // Red 0x3FF, green 0, blue 0x155 (85 in 10 bits): the SID's word.
    EXPECT_EQ(qFromLittleEndian<quint32>(header.data() + 32), 0x31FF0055u);
}

// The SID wants the low eight bits of blue, green and red in bytes 0, 1 and 2, with their high two
// bits collected above: blue in bits 25-24, green in 27-26, red in 29-28. Full red with blue 0x155
// therefore becomes 0x31FF0055. The repacking is done in place, on little-endian words.
TEST(SidPixels, Rgb30Repacking)
{
    quint32 words[] = {qToLittleEndian(0x3FFu << 20 | 0x155u), qToLittleEndian(0xC0000000u | 0x3FFu << 10),
                       qToLittleEndian(0u)};
    packRgb30ForSid(words, 3);
    EXPECT_EQ(qFromLittleEndian(words[0]), 0x31FF0055u);
    EXPECT_EQ(qFromLittleEndian(words[1]), 0x0C00FF00u); // the two unused bits stay clear
    EXPECT_EQ(qFromLittleEndian(words[2]), 0u);
}

// Mode 0 keeps the picture at its own size, mode 1 fits it inside the target with black bars, and
// mode 2 fills the target and crops. A 1000 x 500 picture fitted to 1920 x 1080 becomes 1920 x
// 960, leaving bars of 60 lines. No still is flagged as shown, so the test looks at the prepared
// image alone.
TEST_F(NerinPanelProcessorTest, StillImageCropFitAndFill)
{
    start();
    struct Case
    {
        QSize image;
        quint32 mode;
        QSize target;
        QPoint firstColoured; // top-left pixel of the picture on the target
    } cases[] = {
        {{3840, 2160}, 0, {1920, 1080}, {0, 0}}, {{3840, 2160}, 1, {1920, 1080}, {0, 0}},
        {{1000, 500}, 1, {1920, 1080}, {0, 60}}, {{1000, 500}, 2, {1920, 1080}, {0, 0}},
        {{1000, 500}, 0, {1920, 1080}, {0, 0}},  {{1000, 500}, 7, {1920, 1080}, {0, 0}}, // unknown mode: 1:1
        {{100, 50}, 1, {8000, 3000}, {0, 56}}, // limited to the buffer: 4096 x 2048 at (0, 56)
    };
    testing_support::LogCapture log;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.image.width()) + " mode " + std::to_string(c.mode));
        QImage image(c.image, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        // A white top-left quarter shows which part was kept.
        for (int y = 0; y < c.image.height() / 2; ++y)
            for (int x = 0; x < c.image.width() / 2; ++x)
                image.setPixel(x, y, 0xFFFFFFFF);
        processor.showStillImage(encodedImage(image), c.target, c.mode, 0);
        const QImage &prepared = processor.preparedStillImage();
        // The prepared image takes the size of the target, not of the picture, but is capped at
        // 4096 x 2160.
        const QSize expected(std::min(c.target.width(), 4096), std::min(c.target.height(), 2160));
        EXPECT_EQ(prepared.size(), expected);
        EXPECT_EQ(prepared.format(), QImage::Format_RGB30);
        const QPoint p = c.firstColoured;
        EXPECT_EQ(QColor(prepared.pixel(p)).rgb() & 0xFFFFFF, 0xFFFFFFu);
        if (p.y() > 0) {
            // One line above the picture lies in the bar, which has to be black.
            EXPECT_EQ(QColor(prepared.pixel(p.x(), p.y() - 1)).rgb() & 0xFFFFFF, 0u);
        }
        if (c.mode == 0 && c.image.width() > c.target.width()) {
            // The top-left quarter only: all white.
            EXPECT_EQ(QColor(prepared.pixel(1919, 1079)).rgb() & 0xFFFFFF, 0xFFFFFFu);
        }
        if (c.mode == 2) {
            // 2160 x 1080 drawn at (-120, 0): the white quarter ends at 1080 - 120.
            EXPECT_EQ(QColor(prepared.pixel(958, 0)).rgb() & 0xFFFFFF, 0xFFFFFFu);
            EXPECT_EQ(QColor(prepared.pixel(962, 0)).rgb() & 0xFFFFFF, 0x0000FFu);
        }
    }
    EXPECT_TRUE(log.contains("unknown still image scale mode 7"));
}

// The picture has just 8193 pixels in total, so it is refused for its width and not for the amount
// of data. The still is flagged as shown, which means an accepted picture would have been
// transferred and would fail the last check.
TEST_F(NerinPanelProcessorTest, OversizedEncodedStillIsRefusedBeforeDecoding)
{
    start();
    testing_support::LogCapture log;
    QImage image(8193, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    processor.setStillShown(true);
    processor.showStillImage(encodedImage(image), QSize(1920, 1080), 0, 0);
    EXPECT_TRUE(processor.preparedStillImage().isNull());
    EXPECT_TRUE(log.contains("still image of 8193 x 1 refused"));
    EXPECT_TRUE(sidImages()->transfers().empty());
}

// Empty data means there is no picture to show. Video mode is requested even when the SID is in it
// already, which is why the first call records a 0. The second half starts from a still with
// alpha, mode 3, and has to end in mode 0 as well.
TEST_F(NerinPanelProcessorTest, EmptyDataHidesAndAwaitsVideoMode)
{
    start();
    processor.showStillImage(QByteArray(), QSize(1920, 1080), 0, 0);
    EXPECT_EQ(sid()->requestedModes(), (std::vector<quint32>{0}));
    EXPECT_TRUE(sidImages()->transfers().empty());
    // Shown before: hidden the same way.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(1, 2, 3, 4));
    processor.setStillShown(true);
    processor.showStillImage(encodedImage(image), QSize(16, 16), 0, 1);
    EXPECT_EQ(processor.currentSidMode(), 3u);
    processor.showStillImage(QByteArray(), QSize(16, 16), 0, 0);
    EXPECT_EQ(sid()->requestedModes(), (std::vector<quint32>{0, 3, 0}));
    EXPECT_EQ(sid()->currentMode(), 0u);
}

// Showing a still that is already on the board must not send it again. The mode history makes this
// visible: preparing the hidden picture requests video once, the first activation adds mode 2, and
// the second adds nothing.
TEST_F(NerinPanelProcessorTest, ShowingTwiceSendsOnce)
{
    start();
    processor.setStillImageActive(true); // no image stored: nothing
    EXPECT_TRUE(sid()->requestedModes().empty());
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::green);
    processor.showStillImage(encodedImage(image), QSize(32, 16), 0, 0); // not shown yet
    EXPECT_TRUE(sidImages()->transfers().empty());
    EXPECT_EQ(sid()->requestedModes(), (std::vector<quint32>{0})); // the video, awaited
    processor.setStillImageActive(true);
    processor.setStillImageActive(true);
    EXPECT_EQ(sidImages()->transfers().size(), 1u);
    EXPECT_EQ(sid()->requestedModes(), (std::vector<quint32>{0, 2}));
}

// Changing between two image modes passes through video mode 0 first. The still and the adjustment
// image use the same buffer on the board, so after adjustment mode ends the still has to be
// transferred again before mode 2 is requested. The one transfer counted at the end is that
// repeat.
TEST_F(NerinPanelProcessorTest, AdjustmentModeOverAShownStill)
{
    start();
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::green);
    processor.setStillShown(true);
    processor.showStillImage(encodedImage(image), QSize(32, 16), 0, 0);
    sidImages()->clear();
    processor.setMirelMode(true);
    EXPECT_EQ(sid()->requestedModes(), (std::vector<quint32>{2, 0, 1}));
    EXPECT_EQ(processor.currentSidMode(), 1u);
    processor.setMirelMode(false);
    EXPECT_EQ(sid()->requestedModes(), (std::vector<quint32>{2, 0, 1, 0, 2}));
    EXPECT_EQ(sidImages()->transfers().size(), 1u);
}

TEST_F(NerinPanelProcessorTest, ModeThatNeverFollowsTimesOutOnce)
{
    start();
    // The simulated SID accepts the request but does not report the new mode, so the processor's
    // wait has to end by its time limit.
    sid()->setFollowReads(0);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::green);
    processor.setStillShown(true);
    testing::internal::CaptureStderr();
    const auto begin = std::chrono::steady_clock::now();
    processor.showStillImage(encodedImage(image), QSize(16, 16), 0, 0);
    const auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Timed out waiting for SID to switch mode\n");
    EXPECT_GE(waited, std::chrono::milliseconds(43));
    // The wait is counted apart from the rest of the work.
    EXPECT_GE(processor.boardWaits().sidMode, std::chrono::milliseconds(43));
    EXPECT_LE(processor.boardWaits().sidMode, waited);
    // The processor goes on with the mode it asked for.
    EXPECT_EQ(processor.currentSidMode(), 2u);
    // The processor's view and the SID's own state differ here on purpose, the first being what
    // was asked for and the second what is reported.
    EXPECT_EQ(sid()->currentMode(), 0u);
}

// ---- Colour table and colour source mode ----

TEST(ColourTable, GammaCodesAndColourWords)
{
    // Gamma is stored logarithmically in eleven bits, 0 to 2047. A gamma of 1.0 is the middle code
    // 1024 and 2.35 lies 512 codes above it. The preset holds gamma in units of 1/4096, so 9011
    // stands for about 2.2.
    EXPECT_EQ(PanelProcessor::gammaCode(9011 / 4096.0), 1496);
    EXPECT_EQ(PanelProcessor::gammaCode(1.0), 1024);
    EXPECT_EQ(PanelProcessor::gammaCode(2.35), 1536);
    // No gamma (no preset), a negative or a broken one: code 0 instead of log2 of nothing.
    for (const double broken : {0.0, -1.0, std::nan(""), double(INFINITY)})
        EXPECT_EQ(PanelProcessor::gammaCode(broken), 0) << broken;
    EXPECT_EQ(PanelProcessor::gammaCode(1e-6), 0); // clamped, not wrapped
    EXPECT_EQ(PanelProcessor::gammaCode(1e9), 2047);

    // The largest gain is not stored. Its flag among bits 20 to 18 is clear, and the other two
    // gains follow in nine bits each, the first in the low field. Here red is largest, so the
    // flags are 110, green 32768 >> 7 = 256 is low and blue 16384 >> 7 = 128 is above it.
    const quint32 first = PanelProcessor::colourWord({65535, 32768, 16384}, 9011 / 4096.0);
    EXPECT_EQ(first >> 21, 1496u);
    EXPECT_EQ(first >> 18 & 7, 0b110u);
    EXPECT_EQ(first & 0x1FF, 256u);
    EXPECT_EQ(first >> 9 & 0x1FF, 128u);
    const quint32 second = PanelProcessor::colourWord({1000, 65535, 2000}, 1.0);
    EXPECT_EQ(second >> 18 & 7, 0b101u);
    EXPECT_EQ(second & 0x1FF, 7u);
    EXPECT_EQ(second >> 9 & 0x1FF, 15u);
    EXPECT_EQ(PanelProcessor::colourWord({1000, 2000, 65535}, 1.0) >> 18 & 7, 0b011u);
}

// The gains are scaled so that the largest is 65535. With daylight white the three are nearly
// equal, while a warm white lowers blue strongly. A temperature of 0 has to give the same result
// as 2000, the lowest value used.
TEST_F(NerinPanelProcessorTest, WhiteBalanceGains)
{
    start();
    auto input = std::make_shared<VideoInputState>();
    input->inputChromaticities = Chromaticities(); // BT.2020
    processor.setInput(VideoInputKey(), input);
    const auto d65 = processor.whiteBalanceGains(6504);
    EXPECT_EQ(*std::max_element(d65.begin(), d65.end()), 65535);
    EXPECT_GE(*std::min_element(d65.begin(), d65.end()), 65000);
    const auto warm = processor.whiteBalanceGains(3200);
    EXPECT_EQ(warm[0], 65535); // red leads a warm white
    EXPECT_LT(warm[2], 40000);
    const auto cold = processor.whiteBalanceGains(0); // raised to the locus' lowest
    EXPECT_EQ(cold, processor.whiteBalanceGains(2000));
    // Primaries on one line: no inverse, unity gains rather than NaN.
    auto flat = std::make_shared<VideoInputState>();
    flat->inputChromaticities.setRed(QPointF(0.2, 0.2));
    flat->inputChromaticities.setGreen(QPointF(0.3, 0.3));
    flat->inputChromaticities.setBlue(QPointF(0.4, 0.4));
    processor.setInput(VideoInputKey(), flat);
    EXPECT_EQ(processor.whiteBalanceGains(5000), (std::array<quint16, 3>{65535, 65535, 65535}));
}

// The table is 1416 bytes, sent as 354 little-endian words with a commit at the end. Comparing the
// commit with colourTable shows that the window received it whole and in order. Fields inside the
// table are big-endian, so the test takes single bytes out of the words and joins them high byte
// first.
TEST_F(NerinPanelProcessorTest, ColourTableAsTheTableWindowReceivedIt)
{
    start();
    auto preset = std::make_unique<ColourPreset>();
    preset->parameters.colourSpace.gamma = 9011;
    preset->parameters.colourSpace.temperature = 6504;
    preset->parameters.luminance = 800;
    processor.setColourPreset(std::move(preset));
    processor.rebuildColourTable();
    const auto table = fpga.board.blockAt<Simulation::SchedulerTable>(0, Simulation::SchedulerTable::Offset);
    const auto commits = table->commits();
    ASSERT_EQ(commits.size(), 1u);
    const QByteArray bytes = processor.colourTable();
    ASSERT_EQ(bytes.size(), 1416);
    for (size_t i = 0; i < 354; ++i)
        ASSERT_EQ(commits[0][i], qFromLittleEndian<quint32>(bytes.constData() + 4 * i)) << i;
    EXPECT_EQ(commits[0][0] & 0xFF, 1u);
    // The global entry: brightness at 1026, the colour word at 1028.
    const auto byteAt = [&](int i) { return quint8(commits[0][size_t(i / 4)] >> (8 * (i % 4))); };
    EXPECT_EQ(byteAt(1026) << 8 | byteAt(1027), 0u); // no fixture luminances known: limited to 0
    const quint32 word = quint32(byteAt(1028)) << 24 | byteAt(1029) << 16 | byteAt(1030) << 8 | byteAt(1031);
    // An entry is six bytes, two of brightness and four of colour word. The global entry therefore
    // ends at 1031 and group entry 0 begins at 1032.
    EXPECT_EQ(word >> 21, 1496u);
    // Group entry 0: the slot's defaults (brightness -1 as 0xFFFF, gamma 2.35).
    EXPECT_EQ(byteAt(1032) << 8 | byteAt(1033), 0xFFFFu);
    const quint32 group = quint32(byteAt(1034)) << 24 | byteAt(1035) << 16 | byteAt(1036) << 8 | byteAt(1037);
    EXPECT_EQ(group >> 21, 1536u);
    // A leftover here would mean words were written after the commit and had not taken effect.
    EXPECT_EQ(table->wordsWrittenSinceCommit(), 0);

    // Without a preset: brightness, gamma and temperature 0.
    processor.setColourPreset(nullptr);
    const QByteArray none = processor.colourTable();
    EXPECT_EQ(quint8(none[1026]), 0);
    EXPECT_EQ(quint8(none[1027]), 0);
    EXPECT_EQ(quint8(none[1028]) >> 5, 0); // gamma code 0
}

// The source mode is chosen by a chain of conditions: adjustment mode first, then a selected
// stored frame, then the input's format in the preset. Its low byte is written as the table mode,
// so format 1 with 0x0201 yields mode 1, and the transfer code is kept separately for the colour
// table.
TEST_F(NerinPanelProcessorTest, ColourSourceModes)
{
    start();
    const VideoInputKey key{VideoInputKey::Hdmi, 0};
    {
        Archive::EditTransaction transaction;
        auto *preset = Archive::editObject(editPresetRef).as<Preset>();
        auto input = std::make_unique<VideoInputPreset>(key);
        preset->setVideoInputPreset(input);
        transaction.commit();
    }
    processor.setInput(key, nullptr);
    // Edits go through a transaction because the processor reads the format from the preset in the
    // database.
    const auto setFormat = [](const VideoInputKey &input, quint8 format) {
        Archive::EditTransaction transaction;
        Archive::editObject(editPresetRef).as<Preset>()->videoInputPreset(input)->hdrFormat = format;
        transaction.commit();
    };
    struct Case
    {
        quint8 format;
        quint16 mode;
        quint8 transfer;
    } cases[] = {{1, 0x0201, 0}, {0, 0x0000, 0}, {2, 0x0200, 0}, {3, 0x0300, 1}, {4, 0x0400, 2}};
    const auto modes = [this] {
        return fpga.board.blockAt<Simulation::SchedulerTable>(0, Simulation::SchedulerTable::Offset)->modes();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.format));
        setFormat(key, c.format);
        EXPECT_EQ(processor.colourSourceMode(), c.mode);
        processor.initOutputMode();
        EXPECT_EQ(processor.colourTableMode(), quint8(c.mode));
        EXPECT_EQ(processor.colourTransferCode(), c.transfer);
        EXPECT_EQ(modes().back(), quint8(c.mode));
    }
    // Adjustment mode: 0x0200 whatever the input.
    processor.setAdjustmentMode(true);
    EXPECT_EQ(processor.colourSourceMode(), 0x0200);
    processor.setAdjustmentMode(false);

    // A stored frame with alpha while a still is selected follows the input; without alpha its
    // own format.
    auto meta = std::make_unique<FrameImageMetadata>();
    meta->format = 3;
    meta->formatFlag = true;
    meta->nativeFlag = true;
    db.add(FRAME_STORE_METADATA_ARRAY_ID, std::move(meta), 4);
    {
        Archive::EditTransaction transaction;
        // Names frame 4 as the still. The mode follows that frame's metadata once a still is
        // selected as well.
        Archive::editObject(videoModeStateRef).as<VideoModeState>()->stillImage = quint32(4);
        transaction.commit();
    }
    setFormat(key, 4);
    processor.setStillSelected(true);
    EXPECT_EQ(processor.colourSourceMode(), 0x0400);
    {
        Archive::EditTransaction transaction;
        Archive::editObject(FRAME_STORE_METADATA_ARRAY_ID, 4).as<FrameImageMetadata>()->formatFlag = false;
        transaction.commit();
    }
    EXPECT_EQ(processor.colourSourceMode(), 0x0300);
    // A changed transfer code rebuilds the table; the same mode again changes nothing.
    const size_t before =
        fpga.board.blockAt<Simulation::SchedulerTable>(0, Simulation::SchedulerTable::Offset)->commits().size();
    // The last output mode used format 4 with transfer code 2. The frame's own format 3 needs code
    // 1, so the first call rebuilds the table and the second finds nothing to do.
    processor.updateOutputMode(false);
    processor.updateOutputMode(false);
    const auto table = fpga.board.blockAt<Simulation::SchedulerTable>(0, Simulation::SchedulerTable::Offset);
    EXPECT_EQ(table->commits().size(), before + 1);
    EXPECT_EQ(table->commits().back()[0] >> 8 & 0xFF, 1u); // transfer code PQ in byte 1
}

// ---- Hidden markers ----

namespace nerin_test {

// Turns a parameter list into readable text keyed by identifier and instance, for example 714/0
// with the bytes 00 15. The map has its own order and would merge duplicates, so the test of the
// sorting works on the list itself.
std::map<std::string, std::string> listText(const PanelProcessor::ParameterList &list)
{
    std::map<std::string, std::string> text;
    for (const auto &entry : list)
        text[std::to_string(entry.first.id) + "/" + std::to_string(entry.first.instance)] =
            entry.second.toHex(' ').toStdString();
    return text;
}

// Switches on everything the markers need, so that a test can take one condition away and see them
// vanish. Frames 0 and 3 give the bit mask 1001, which appears as 00 09 in parameter 710, and the
// background gain of 50 appears as 32 in hexadecimal.
HiddenMarkerParameters markersOn(HiddenMarker::MarkersMode mode)
{
    HiddenMarkerParameters markers;
    markers.markersMode = mode;
    markers.controlsEnabled = true;
    markers.outputFrames = Bitvector(4); // frames 0 and 3
    markers.outputFrames.set(0);
    markers.outputFrames.set(3);
    markers.backgroundGain = 50;
    for (auto &entry : markers.starTracker)
        entry.enabled = true;
    return markers;
}

} // namespace nerin_test

// Checks which parameters a fixture receives for each marker mode. Parameter 712 switches the
// three marker instances and 717 carries the mode. When markers are off the list shrinks to these
// four values, but 717 keeps the selected mode, so a fixture that hides its markers still learns
// which kind is set.
TEST_F(NerinPanelProcessorTest, MarkerLists)
{
    start();
    FixtureOutput record = fixtureRecord(0, 0, 4, 4, 0, 0x10000);
    record.horizontalPitch = 2.6;
    using Map = std::map<std::string, std::string>;
    const Map off{{"712/0", "00"}, {"712/1", "00"}, {"712/2", "00"}, {"717/0", "00"}};
    EXPECT_EQ(listText(processor.buildHiddenMarkerParameters(record, HiddenMarkerParameters())), off);

    // RedSpy on firmware 3.4: off with its mode; on 3.5 its list.
    HiddenMarkerParameters redSpy = markersOn(HiddenMarker::MarkersMode::RedSpy);
    redSpy.redSpy.markerGain = 80;
    record.flags = FixtureOutputFlag::FirmwareBefore35;
    EXPECT_EQ(listText(processor.buildHiddenMarkerParameters(record, redSpy)),
              (Map{{"712/0", "00"}, {"712/1", "00"}, {"712/2", "00"}, {"717/0", "02"}}));
    record.flags = 0;
    EXPECT_EQ(listText(processor.buildHiddenMarkerParameters(record, redSpy)),
              (Map{{"712/0", "01"},
                   {"712/1", "01"},
                   {"712/2", "01"},
                   {"715/0", "50"},
                   {"715/1", "50"},
                   {"715/2", "50"},
                   {"717/0", "02"},
                   {"710/0", "00 09"},
                   {"711/0", "32"}}));
    redSpy.redSpy.markerGain = 0;
    // A marker gain of zero counts as off, although the mode and the controls are enabled.
    EXPECT_EQ(listText(processor.buildHiddenMarkerParameters(record, redSpy)).at("712/0"), "00");

    // StarTracker with entry 1 off; old firmware does not matter for it.
    HiddenMarkerParameters star = markersOn(HiddenMarker::MarkersMode::StarTracker);
    star.starTracker[1].enabled = false;
    star.starTracker[0].trackerDistance = 5.0;
    star.starTracker[0].markerSize = 7;
    star.starTracker[0].markerGain = 300; // saturates at 255
    record.flags = FixtureOutputFlag::FirmwareBefore35 | FixtureOutputFlag::InactivePeriodMarkers;
    const Map starList = listText(processor.buildHiddenMarkerParameters(record, star));
    // A disabled tracker entry is still switched off explicitly through 712, but the parameters
    // describing its markers are left out.
    EXPECT_EQ(starList.at("712/1"), "00");
    for (const char *absent : {"713/1", "714/1", "715/1", "716/1"})
        EXPECT_EQ(starList.count(absent), 0u) << absent;
    EXPECT_EQ(starList.at("714/0"), "00 15"); // 21
    EXPECT_EQ(starList.at("716/0"), "07");
    EXPECT_EQ(starList.at("715/0"), "ff");
    EXPECT_EQ(starList.at("713/0"), "00 64");
    EXPECT_EQ(starList.at("717/0"), "01");
    EXPECT_EQ(starList.at("710/0"), "00 09");
    EXPECT_EQ(starList.at("227/0"), "00"); // no camera Quent
    processor.quentSettings().viewer = QuentViewer::Camera;
    processor.quentSettings().mode = QuentMode::Angle;
    // Parameter 227 becomes 1 when the viewer is the camera and the mode is by angle; the fixture
    // carries the inactive period flag in both readings.
    EXPECT_EQ(listText(processor.buildHiddenMarkerParameters(record, star)).at("227/0"), "01");

    // Sorted by PID, then sub-index.
    const auto list = processor.buildHiddenMarkerParameters(record, star);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return a.first.id != b.first.id ? a.first.id < b.first.id : a.first.instance < b.first.instance;
    }));

    // Blackout hides the markers only when the setting says so; adjustment mode always.
    processor.setBlackoutFlag(true);
    star.blackoutHidesMarkers = false;
    EXPECT_EQ(listText(processor.buildHiddenMarkerParameters(record, star)).at("712/0"), "01");
    star.blackoutHidesMarkers = true;
    EXPECT_EQ(listText(processor.buildHiddenMarkerParameters(record, star)).at("712/0"), "00");
    processor.setBlackoutFlag(false);
    processor.setAdjustmentMode(true);
    EXPECT_EQ(listText(processor.buildHiddenMarkerParameters(record, star)).at("712/0"), "00");
    processor.setAdjustmentMode(false);
    // No frame carries markers, or the controls are off: off.
    star.outputFrames = Bitvector(4);
    EXPECT_EQ(listText(processor.buildHiddenMarkerParameters(record, star)).at("717/0"), "01");
    EXPECT_EQ(listText(processor.buildHiddenMarkerParameters(record, star)).at("712/0"), "00");

    // The custom image on firmware 3.5: its colour gains.
    HiddenMarkerParameters custom = markersOn(HiddenMarker::MarkersMode::CustomImage);
    custom.customMarkerColourGain = {10, 20, 30};
    record.flags = 0;
    const Map customList = listText(processor.buildHiddenMarkerParameters(record, custom));
    EXPECT_EQ(customList.at("717/0"), "03");
    EXPECT_EQ(customList.at("715/2"), "1e");
    EXPECT_EQ(customList.at("714/0"), "00 15");
}

// The size in dots is ten times the marker size divided by the pitch, rounded up and then raised
// to the next odd number. For 2.6 and 5.0 that is 19.2, then 20, then 21; for 10.0 and 1.2 it is
// 1.2, then 2, then 3. The result has at least one dot and is capped at 65535.
TEST(MarkerDotSize, OddDotsOfThePitch)
{
    EXPECT_EQ(PanelProcessor::markerDotSize(2.6, 5.0), 21);
    EXPECT_EQ(PanelProcessor::markerDotSize(10.0, 5.0), 5);
    EXPECT_EQ(PanelProcessor::markerDotSize(10.0, 1.0), 1);
    EXPECT_EQ(PanelProcessor::markerDotSize(10.0, 1.2), 3);
    // No physical size: no pitch to divide by.
    EXPECT_EQ(PanelProcessor::markerDotSize(0.0, 5.0), 1);
    EXPECT_EQ(PanelProcessor::markerDotSize(-1.0, 5.0), 1);
    EXPECT_EQ(PanelProcessor::markerDotSize(1e-9, 5.0), 65535);
}

// ---- Stored frames ----

TEST_F(NerinPanelProcessorTest, StoredFrameSentOncePerFrameAndSize)
{
    start();
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    const QByteArray png = encodedImage(image);
    auto meta = std::make_unique<FrameImageMetadata>();
    meta->scalingMode = 1;
    // Metadata and image data live in two arrays and belong together by sharing the object number,
    // here 7.
    db.add(FRAME_STORE_METADATA_ARRAY_ID, std::move(meta), 7);
    auto data = std::make_unique<FrameImageData>();
    data->originalSize = png.size();
    data->compressedImageData = *compressFrameImage(png);
    db.add(19, std::move(data), 7);
    {
        Archive::EditTransaction transaction;
        auto *state = Archive::editObject(videoModeStateRef).as<VideoModeState>();
        state->testPatternEnabled = true;
        state->stillImage = quint32(7);
        transaction.commit();
    }
    processor.setStillShown(true);
    // The raster's edges are inclusive, so 0 to 127 and 0 to 63 is a size of 128 x 64.
    processor.setInputRaster({0, 0, 127, 63});
    EXPECT_EQ(sidImages()->transfers().size(), 1u);
    // Applying the same frame at the same size again is skipped. The size has to be part of that
    // comparison, since the picture is scaled to the raster before it is sent.
    processor.applyStillImageSelection();
    processor.applyStillImageSelection();
    EXPECT_EQ(sidImages()->transfers().size(), 1u);
    EXPECT_EQ(processor.preparedStillImage().size(), QSize(128, 64));
    processor.setInputRaster({0, 0, 255, 127}); // another size: sent again
    EXPECT_EQ(sidImages()->transfers().size(), 2u);
    EXPECT_EQ(processor.preparedStillImage().size(), QSize(256, 128));

    // The frame gone: hidden once.
    {
        Archive::EditTransaction transaction;
        Archive::removeObject(FRAME_STORE_METADATA_ARRAY_ID, Archive::getObject(FRAME_STORE_METADATA_ARRAY_ID, 7));
        transaction.commit();
    }
    const size_t modes = sid()->requestedModes().size();
    processor.applyStillImageSelection();
    processor.applyStillImageSelection();
    // The second call finds the still hidden already and requests nothing, so the history grows by
    // one entry.
    EXPECT_EQ(sid()->requestedModes().size(), modes + 1);
    EXPECT_EQ(sid()->requestedModes().back(), 0u);
}

// ---- Driven as the engine drives it ----

TEST_F(NerinPanelProcessorTest, EngineRebuildTickAndResetOfAnEmptyProject)
{
    // Does not use start, because rebuild itself has to set the bit depth, load the trunks and
    // switch the output on. The network state has to be in the database before that.
    processor.attachPlatform();
    setNetworkState({{0, 0}});
    fpga.board.log().clear();
    processor.rebuild(nullptr);
    EXPECT_EQ(control()->written(0x2C), 1u); // output on
    EXPECT_EQ(control()->written(0x24), 2u); // 12 bits without video properties
    EXPECT_TRUE(writes(0x7C, 0x80).empty()); // no configured fixture: no output changed
    const auto lut = fpga.board.dma().decoderAt<Simulation::Lut3dDecoder>(Simulation::Lut3dDecoder::Base);
    EXPECT_EQ(lut->transfers(), 1);
    EXPECT_EQ(lut->malformedEntries(), 0);
    const auto table = fpga.board.blockAt<Simulation::SchedulerTable>(0, Simulation::SchedulerTable::Offset);
    EXPECT_GE(table->commits().size(), 1u);
    EXPECT_EQ(table->modes().size(), 1u);

    const Preset &preset = *Archive::getObject(editPresetRef).as<Preset>();
    fpga.board.log().clear();
    // A tick has to write the periodic register once and nothing else there.
    processor.tick(6000, preset);
    EXPECT_EQ(writes(0x48, 0x4C), (std::vector<std::pair<quint64, quint32>>{{0x48, 1}}));

    fpga.board.log().clear();
    processor.reset();
    EXPECT_EQ(control()->written(0x2C), 0u);
    // The reset commits an empty table: every entry without pixels at the default pace, and
    // nothing transferred.
    EXPECT_EQ(writes(0x7C, 0x80), (std::vector<std::pair<quint64, quint32>>{{0x7C, 0}}));
    EXPECT_EQ(dmaTransfers(), 0);
    for (int t = 0; t < 40; ++t) {
        // The words are stored in little-endian form, which makes no difference for a zero but
        // requires a conversion for the pace.
        EXPECT_EQ(processor.outputTableWords()[2 * t], 0u) << t;
        EXPECT_EQ(qFromLittleEndian(processor.outputTableWords()[2 * t + 1]), 0x140000u) << t;
    }
    processor.shutdown();
    EXPECT_EQ(processor.currentBitDepth(), 0u);
    // Shutdown has to withdraw the image buffer from the adjustment interface, because the
    // interface goes on existing.
    EXPECT_EQ(MirelVideoInterface::instance().imageBuffer(), nullptr);
}

// The difference from the test above is that rebuild is not called, so the bit depth is still
// unset. A shutdown that cleared the tables regardless would run into the missing bit depth and
// log a failure.
TEST_F(NerinPanelProcessorTest, AShutdownWithoutARebuildReportsNoFailure)
{
    // Set up and shut down without ever being built, as an engine that ran without a project: the
    // scheduler never received tables, so the shutdown clears none and reports nothing.
    processor.attachPlatform();
    setNetworkState({{0, 0}});
    fpga.board.log().clear();
    testing_support::LogCapture log;
    processor.shutdown();
    EXPECT_FALSE(log.contains("failed to rebuild descriptors"));
    EXPECT_TRUE(writes(0x7C, 0x80).empty());
    EXPECT_EQ(MirelVideoInterface::instance().imageBuffer(), nullptr);
}

// Clearing the image makes the adjustment interface announce an update, and the processor answers
// with a transfer if the SID is in mode 1. Switching into that mode does not transfer by itself,
// so the single transfer comes from the second clearing.
TEST_F(NerinPanelProcessorTest, AdjustmentImageFollowsImageUpdated)
{
    start();
    MirelVideoInterface::instance().clearImage(); // video mode: nothing
    EXPECT_TRUE(sidImages()->transfers().empty());
    processor.setMirelMode(true);
    MirelVideoInterface::instance().clearImage();
    EXPECT_EQ(sidImages()->transfers().size(), 1u);
}

// The adjustment interface's thread transfers while the engine thread switches modes (also under
// ThreadSanitizer): each transfer sees one mode, and only mode 1 transfers.
TEST_F(NerinPanelProcessorTest, AdjustmentImageTransferFromAnotherThread)
{
    // One thread asks for transfers without pause while this one switches modes fifty times. How
    // many transfers happen depends on timing, so the test checks the length of those that did and
    // not their number.
    start();
    std::atomic<bool> stop{false};
    std::thread adjustment([&] {
        while (!stop.load())
            processor.transferMirelImage();
    });
    for (int i = 0; i < 50; ++i) {
        processor.setMirelMode(i % 2 == 0);
        std::this_thread::yield();
    }
    processor.setMirelMode(false);
    // The thread has to be stopped and joined before the list is read, or it could still be adding
    // to it.
    stop = true;
    adjustment.join();
    for (const auto &transfer : sidImages()->transfers())
        EXPECT_EQ(transfer.length, 2344u * 4096);
    sidImages()->clear();
    // With the thread gone and the mode back at video, a further request has to be refused.
    processor.transferMirelImage();
    EXPECT_TRUE(sidImages()->transfers().empty());
}

// Walks through the simple controls one by one. Bit depths 8, 10 and 12 are written as codes 0, 1
// and 2. An unsupported depth leaves the register alone but is remembered.
TEST_F(NerinPanelProcessorTest, ControlRegisters)
{
    start();
    testing_support::LogCapture log;
    processor.setFreeze(true);
    EXPECT_EQ(fpga.board.registers(0).get(0x60008), 1u);
    processor.setFreeze(false);
    EXPECT_EQ(fpga.board.registers(0).get(0x60008), 0u);
    processor.setFrameDelay(3);
    EXPECT_EQ(fpga.board.registers(0).get(0x60004), 3u);
    const std::pair<quint8, quint32> depths[] = {{8, 0}, {10, 1}, {12, 2}};
    for (const auto &depth : depths) {
        processor.setOutputBitDepth(depth.first);
        EXPECT_EQ(control()->written(0x24), depth.second) << int(depth.first);
    }
    // Another depth writes nothing, is logged, and is kept for the rebuild.
    fpga.board.log().clear();
    processor.setOutputBitDepth(9);
    EXPECT_TRUE(writes(0x24, 0x28).empty());
    EXPECT_EQ(processor.currentBitDepth(), 9u);
    EXPECT_TRUE(log.contains("output bit depth 9 is not 8, 10 or 12"));
    processor.setOutputMode(5);
    EXPECT_EQ(fpga.board.blockAt<Simulation::SchedulerTable>(0, Simulation::SchedulerTable::Offset)->modes().back(), 5);
    processor.periodicUpdate();
    EXPECT_EQ(writes(0x48, 0x4C), (std::vector<std::pair<quint64, quint32>>{{0x48, 1}}));
    control()->setPortPeriodMax(2, 1234);
    EXPECT_EQ(processor.maxFrameTime(2), 1234u);
    fpga.board.registers(0).set(0x60018, 100);
    // The register counts in steps of eight, so 100 is reported as 800.
    EXPECT_EQ(processor.bufferFlipDelay(), 800);
}

// A frame with alpha enabled is sent as plain ARGB in mode 3: alpha 128 and the colours 10, 20, 30
// give 0x800A141E. Premultiplied colours would be about half as large. Switching alpha off changes
// neither the frame number nor the size, yet the picture has to be sent again in the other pixel
// format.
TEST_F(NerinPanelProcessorTest, StoredFrameWithAlphaUsesModeThree)
{
    start();
    QImage image(16, 8, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 128));
    const QByteArray png = encodedImage(image);
    auto meta = std::make_unique<FrameImageMetadata>();
    meta->formatFlag = true; // alpha enabled
    db.add(FRAME_STORE_METADATA_ARRAY_ID, std::move(meta), 2);
    auto data = std::make_unique<FrameImageData>();
    data->originalSize = png.size();
    data->compressedImageData = *compressFrameImage(png);
    db.add(19, std::move(data), 2);
    processor.setStillShown(true);
    processor.setInputRaster({0, 0, 15, 7});
    processor.showStoredFrame(2);
    EXPECT_EQ(processor.currentSidMode(), 3u);
    const auto pixels = fpga.board.dma().bytes(Simulation::SidController::ImageBase + 32, 4);
    EXPECT_EQ(qFromLittleEndian<quint32>(pixels.data()), 0x800A141Eu); // ARGB, not premultiplied
    // Alpha switched off for the frame: the same image sent again opaque.
    {
        Archive::EditTransaction transaction;
        Archive::editObject(FRAME_STORE_METADATA_ARRAY_ID, 2).as<FrameImageMetadata>()->formatFlag = false;
        transaction.commit();
    }
    processor.showStoredFrame(2);
    EXPECT_EQ(processor.currentSidMode(), 2u);
}

TEST_F(NerinPanelProcessorTest, ChangeHandlersOfTheColourTableAndStills)
{
    start();
    const VideoInputKey key{VideoInputKey::Sdi, 1};
    auto tracker = std::make_unique<VideoInputUsageTracker>();
    // Ties object 3 of the input array to the selected input. The handler uses this to decide
    // whether a change concerns the input on show, so a change of object 4 is ignored.
    tracker->addInput(3, key);
    db.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), videoInputUsageTrackerRef.objectId);
    {
        Archive::EditTransaction transaction;
        Archive::editObject(editPresetRef).as<Preset>()->setVideoInput(key);
        transaction.commit();
    }
    processor.rebuild(nullptr);
    const auto table = fpga.board.blockAt<Simulation::SchedulerTable>(0, Simulation::SchedulerTable::Offset);
    // A change set with one object that has a new state and no old one, which is enough for the
    // input handler.
    const auto inputChange = [this](Archive::ObjectId id) {
        auto set = std::make_shared<Archive::ArrayChangeSet>();
        set->insert(Archive::ArrayObjectChange{id, Archive::ConstObjectPtr(std::make_unique<VideoInputState>()),
                                               Archive::ConstObjectPtr()});
        return Archive::ArrayChangeSignal(db.id(), VIDEO_INPUT_ARRAY_ID, set);
    };
    size_t commits = table->commits().size();
    processor.onVideoInputStateChange(inputChange(4)); // another input
    EXPECT_EQ(table->commits().size(), commits);
    processor.onVideoInputStateChange(inputChange(3));
    EXPECT_EQ(table->commits().size(), commits + 1);

    // The preset's LUT data: uploaded again only for its own table, changed in place.
    auto preset = std::make_unique<ColourPreset>();
    preset->lut.enabled = true;
    preset->lut.dataId = 0;
    processor.setColourPreset(std::move(preset));
    const auto lut = fpga.board.dma().decoderAt<Simulation::Lut3dDecoder>(Simulation::Lut3dDecoder::Base);
    const int uploads = lut->transfers();
    // The handler is given an arbitrary object type here, since what counts is the object number
    // and whether an old object exists. The second argument decides the latter.
    const auto lutChange = [this](Archive::ObjectId id, bool before) {
        auto set = std::make_shared<Archive::ArrayChangeSet>();
        set->insert(Archive::ArrayObjectChange{id, Archive::ConstObjectPtr(std::make_unique<VideoInputState>()),
                                               before ? Archive::ConstObjectPtr(std::make_unique<VideoInputState>())
                                                      : Archive::ConstObjectPtr()});
        return Archive::ArrayChangeSignal(db.id(), ColourLutData::TableArrayId, set);
    };
    // Number 1 is not the table the preset names, and a table without an old state has just been
    // added. Neither may cause an upload.
    processor.onColourLutDataChange(lutChange(1, true));
    processor.onColourLutDataChange(lutChange(0, false)); // new, not changed
    EXPECT_EQ(lut->transfers(), uploads);
    processor.onColourLutDataChange(lutChange(0, true));
    EXPECT_EQ(lut->transfers(), uploads + 1);
    processor.setAdjustmentMode(true);
    // In adjustment mode even a change to the preset's own table uploads nothing.
    processor.onColourLutDataChange(lutChange(0, true));
    EXPECT_EQ(lut->transfers(), uploads + 1);
    processor.setAdjustmentMode(false);

    // Test pattern properties: a removed object keeps the flag; the mode follows the format.
    processor.onTestPatternPropertiesChange(nullptr);
    TestPatternProperties patterns;
    patterns.format = 3;
    processor.setStillSelected(true);
    processor.onTestPatternPropertiesChange(&patterns);
    {
        Archive::EditTransaction transaction;
        // The format is set in the database object as well as in the local copy passed to the
        // handler, and the transfer code is checked after both agree.
        Archive::editObject(testPatternPropertiesRef).as<TestPatternProperties>()->format = 3;
        transaction.commit();
    }
    processor.onTestPatternPropertiesChange(&patterns);
    EXPECT_EQ(processor.colourTransferCode(), 1u);
}
