// The video processor on the simulated board with the real video pipeline: the product names and
// signal format codes, the EDID the canvas capacity selects as it lands in the HDMI input's
// EEPROM, which canvas changes start a reconfiguration, the live-control values and offsets, and
// the reconfiguration job beside the application's default EDID (also under ThreadSanitizer).

#include "video_engine/ZentavoVideoProcessor.h"
#include "hardware/InputEdid.h"
#include "hardware/InputPlacement.h"
#include "hardware/ProcAmp.h"
#include "hardware/simulation/blocks/HdmiBoard.h"
#include "hardware/simulation/blocks/HdmiReceiver.h"
#include "hardware/simulation/blocks/SdiRateAdapter.h"
#include "hardware/tests/SimulatedFpga.h"
#include "testing/LogCapture.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// Index 0 appears as "SDI 1" in the lines the monitoring logs, so the expected log texts further
// down count from 1 while the keys count from 0.
const VideoInputKey sdiKey{VideoInputKey::Sdi, 0};
const VideoInputKey hdmiKey{VideoInputKey::Hdmi, 0};

// Takes a deep copy of the EEPROM bytes, so a result stays as it was when a later reconfiguration
// rewrites the simulated chip. Call waitForReconfiguration() first, or the copy may catch a job
// halfway.
QByteArray eepromContents(const std::shared_ptr<Simulation::HdmiBoard> &board)
{
    const auto bytes = board->eeprom->contents();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// Sets the capacity and the HDR switch and leaves the rest of the canvas at its defaults. The rate
// is the nominal one: 60.0 with fractional set means 60 x 0.999000999 = 59.94 Hz.
CanvasProperties canvasWith(int width, int height, double rate, bool fractional, bool custom = false,
                            bool ultraLowLatency = false, bool hdr = false)
{
    CanvasProperties canvas;
    canvas.capacity.resolution = QSize(width, height);
    canvas.capacity.frameRate = FrameRate(rate, fractional);
    canvas.capacity.customResolution = custom;
    canvas.capacity.ultraLowLatency = ultraLowLatency;
    canvas.hdrEnabled = hdr;
    return canvas;
}

} // namespace

TEST(VideoProcessorNames, ProductDisplayNames)
{
    // Ids 8, 10 and 0xFFFFFFFF expect the bare name without a model. The comparison is exact, so
    // the blank at the end of the text for id 6 is part of what is expected.
    const std::vector<std::pair<uint32_t, const char *>> cases = {
        {0, "Corvane R&D"},   {1, "Corvane Casko"},   {2, "Halvorn Lunet-3"},  {3, "Corvane Dunlo"},
        {4, "Corvane Ferro"}, {5, "Halvorn Lunet-1"}, {6, "Halvorn Lunet-2 "}, {7, "Corvane Varro"},
        {8, "Corvane"},       {9, "Corvane Orlen"},   {10, "Corvane"},         {0xFFFFFFFF, "Corvane"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(productDisplayName(c.first), QString::fromUtf8(c.second)) << c.first;
}

TEST(VideoProcessorNames, SignalFormatCodes)
{
    // Input formats 1 and 2 share the high byte 0x2 and differ in the lowest bit, while format 3
    // has a code of its own. The panel codes below build on this mapping.
    EXPECT_EQ(inputSignalFormatCode(1), 0x201u);
    EXPECT_EQ(inputSignalFormatCode(2), 0x200u);
    EXPECT_EQ(inputSignalFormatCode(3), 0x300u);
    struct Case
    {
        bool overrideSet, stillShown;
        uint8_t stillFormat, inputFormat;
        uint32_t code;
    };
    // The rows follow the order of precedence: override, then still, then input. In the third row
    // still format 1 gives way to input format 3, hence 0x300; in the last row no still is shown,
    // so its format 4 is ignored and input format 1 gives 0x201.
    const Case cases[] = {
        {true, true, 3, 4, 0x200}, // the override wins
        {false, true, 4, 3, 0x400}, // a still in its own format
        {false, true, 1, 3, 0x300}, // a still that follows the input
        {false, false, 4, 1, 0x201},
    };
    for (const auto &c : cases)
        EXPECT_EQ(panelSignalFormatCode(c.overrideSet, c.stillShown, c.stillFormat, c.inputFormat), c.code)
            << c.overrideSet << c.stillShown << int(c.stillFormat) << int(c.inputFormat);
    // Formats 3 and 4 have curve codes of their own, 1 and 2. Formats 1 and 2 share code 0.
    EXPECT_EQ(transferCurveCode(3), 1u);
    EXPECT_EQ(transferCurveCode(4), 2u);
    EXPECT_EQ(transferCurveCode(2), 0u);
    EXPECT_EQ(transferCurveCode(1), 0u);
}

class VideoProcessorTest : public ::testing::Test
{
protected:
    // Waits requested by the processor advance the manual clock instead of sleeping. The EDIDs
    // expected in these tests carry the display name that the name table above lists for id 7, the
    // second argument here.
    VideoProcessorTest() : processor(3, 7, clock, [this](uint32_t ms) { clock.advanceMs(ms); }) { }

    void SetUp() override
    {
        // The EEPROM hangs off the simulated HDMI receiver's board, so the tests read the result
        // where the processor's bus traffic leaves it, not from a copy inside the processor.
        board = fpga.board.blockAt<Simulation::HdmiReceiver>(0, Simulation::HdmiReceiver::Offset)->board();
        // Gives the EEPROM known contents before each test, so an EDID found there later was
        // written by the processor.
        std::array<uint8_t, 256> blank{};
        blank[1] = 0xFF;
        board->eeprom->setContents(blank);
    }

    // Opens the processor and waits for the first reconfiguration job, so callers can read the
    // EEPROM straight away. Null stands for no canvas. The captured messages are shown only when
    // the open fails.
    bool initialise(const CanvasProperties *canvas)
    {
        ::testing::internal::CaptureStderr(); // the SDI receivers' microcode is not installed here
        const bool opened = processor.initialise(canvas);
        // The wait stays inside the capture so that messages from the job are caught as well.
        // Googletest allows one stderr capture at a time, so no path may leave between starting
        // the capture and collecting it.
        processor.waitForReconfiguration();
        const std::string messages = ::testing::internal::GetCapturedStderr();
        if (!opened)
            ADD_FAILURE() << messages;
        return opened;
    }

    HardwareTest::SimulatedFpga fpga;
    ManualWaitClock clock;
    // Declared after the clock because its constructor takes the clock. Members are destroyed in
    // reverse order, so the processor also goes before the clock and the simulated board.
    ZentavoVideoProcessor processor;
    std::shared_ptr<Simulation::HdmiBoard> board;
};

TEST_F(VideoProcessorTest, CanvasCapacitySelectsTheEdidBuilder)
{
    const QString name = QStringLiteral("Corvane Varro");
    // The EDID must come in by reference. The order in which the two arguments are evaluated is
    // unspecified, and a by-value parameter could be copied before the builder in the first
    // argument had filled it. A failed build gives an empty array.
    auto built = [](bool ok, const QByteArray &edid) { return ok ? edid : QByteArray(); };
    QByteArray edid;
    struct Case
    {
        const char *what;
        CanvasProperties canvas;
        QByteArray expected;
    };
    // One row for each builder the capacity can select. 120 Hz lies above 60 and takes every rate
    // up to 120; a custom size takes its own rate; a custom size with ultra-low latency prefers
    // its rate, here 50 x 0.999000999 = 49.95 Hz.
    const std::vector<Case> cases = {
        // 59.94 is not above 60: the standard modes, not every rate up to the canvas rate.
        {"fractional 60", canvasWith(1920, 1080, 60.0, true),
         built(buildStandardModesEdid(edid, name, {1920, 1080}, false), edid)},
        {"120 Hz", canvasWith(1920, 1080, 120.0, false),
         built(buildInputEdidUpToRate(edid, name, {1920, 1080}, false, 120.0f), edid)},
        {"custom size", canvasWith(2560, 720, 50.0, false, true, false, true),
         built(buildInputEdidWithRate(edid, name, {2560, 720}, true, 50.0f), edid)},
        {"custom size, ultra-low latency", canvasWith(2560, 720, 50.0, true, true, true),
         built(buildInputEdidPreferringRate(edid, name, {2560, 720}, false, float(50.0 * 0.999000999000999)), edid)},
    };
    // The first row goes in through initialise(), the others through canvas changes, so both ways
    // of starting the job are covered.
    ASSERT_TRUE(initialise(&cases[0].canvas));
    EXPECT_EQ(eepromContents(board), cases[0].expected) << cases[0].what;
    for (size_t n = 1; n < cases.size(); ++n) {
        const auto &c = cases[n];
        // An empty array from a failed builder stops the test here, before it could be compared
        // with anything.
        ASSERT_EQ(c.expected.size(), 256) << c.what;
        // Checks the selecting function on its own too, since later tests use
        // buildCanvasInputEdid() to work out what they expect in the EEPROM.
        EXPECT_EQ(buildCanvasInputEdid(name, c.canvas.capacity, c.canvas.hdrEnabled), c.expected) << c.what;
        // The previous row serves as the old canvas. The processor compares the two and starts a
        // job for a difference, so the pair has to be consecutive states.
        processor.onCanvasPropertiesChange(&cases[n - 1].canvas, &c.canvas);
        processor.waitForReconfiguration();
        EXPECT_EQ(eepromContents(board), c.expected) << c.what;
        EXPECT_EQ(processor.canvasCapacity(), c.canvas.capacity) << c.what;
    }
}

TEST_F(VideoProcessorTest, OnlyCapacityOrHdrChangesReconfigure)
{
    CanvasProperties canvas = canvasWith(1920, 1080, 60.0, false);
    ASSERT_TRUE(initialise(&canvas));
    // Opening with a canvas counts as the first reconfiguration, so the numbers below start from
    // 1.
    EXPECT_EQ(processor.reconfigurations(), 1);

    CanvasProperties other = canvas;
    // Pitch and grid spacing lie outside the capacity and have no effect on the EDID, so changing
    // them must not start a job.
    other.pixelPitch = 3.9;
    other.gridSpacing = 20;
    processor.onCanvasPropertiesChange(&canvas, &other);
    EXPECT_EQ(processor.reconfigurations(), 1);
    // Without both an old and a new canvas there is nothing to compare, and the call must leave
    // the count alone.
    processor.onCanvasPropertiesChange(nullptr, &other);
    processor.onCanvasPropertiesChange(&canvas, nullptr);
    EXPECT_EQ(processor.reconfigurations(), 1);

    // The capacity stays equal here, so the HDR switch alone has to trigger the job.
    other.hdrEnabled = !canvas.hdrEnabled;
    processor.onCanvasPropertiesChange(&canvas, &other);
    // Read without waiting for the job: the count has to rise within the call itself, not when the
    // job ends.
    EXPECT_EQ(processor.reconfigurations(), 2);
    CanvasProperties wider = other;
    wider.capacity.resolution = QSize(4096, 2160);
    processor.onCanvasPropertiesChange(&other, &wider);
    EXPECT_EQ(processor.reconfigurations(), 3);
    // Two changes were made without a wait in between. Once idle, the EEPROM must hold the EDID of
    // the later one.
    processor.waitForReconfiguration();
    EXPECT_EQ(eepromContents(board), buildCanvasInputEdid("Corvane Varro", wider.capacity, wider.hdrEnabled));
}

TEST_F(VideoProcessorTest, FailedOpenAppliesNothing)
{
    // A second processor on the same simulated board. The fixture's processor is opened first and
    // holds the windows, which makes this one's open fail.
    ZentavoVideoProcessor second(3, 7, clock);
    ASSERT_TRUE(initialise(nullptr));
    CanvasProperties canvas = canvasWith(1280, 720, 50.0, false);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(second.initialise(&canvas)); // the board's windows are the first pipeline's
    ::testing::internal::GetCapturedStderr();
    // The canvas given to the failed open is usable, so a count of 0 shows that the open is
    // checked before any job is started.
    EXPECT_EQ(second.reconfigurations(), 0);
}

TEST_F(VideoProcessorTest, ActiveAreaOffsetsTruncateAndMarkChanges)
{
    using Offsets = ZentavoVideoProcessor::ActiveAreaOffsets;
    // 70000 - 65536 = 4464, the value left when only 16 bits are kept.
    const int16_t wrapped = int16_t(70000 & 0xFFFF);
    struct Step
    {
        // The channels do not follow the order of the struct: 10 is top, 11 is left, 12 is width
        // and 13 is height.
        int channel;
        double value;
        Offsets offsets; // left, top, width, height
    };
    // The steps build on each other, so each row lists the offsets set by earlier rows too.
    // Fractions are cut towards zero (12.9 to 12, -3.7 to -3), and a NaN leaves the stored 12 in
    // place.
    const Step steps[] = {
        {10, 12.9, {0, 12, 0, 0}},       {10, 12.9, {0, 12, 0, 0}},
        {11, -3.7, {-3, 12, 0, 0}},      {12, 70000.0, {-3, 12, wrapped, 0}}, // the low 16 bits
        {13, 1.0, {-3, 12, wrapped, 1}}, {9, 5.0, {-3, 12, wrapped, 1}}, // not an offset channel
        {14, 5.0, {-3, 12, wrapped, 1}}, {10, std::nan(""), {-3, 12, wrapped, 1}},
    };
    for (const auto &s : steps) {
        processor.setActiveAreaOffset(s.channel, s.value);
        EXPECT_TRUE(processor.activeAreaOffsets() == s.offsets) << s.channel << " " << s.value;
    }
    // Later steps that changed nothing must not take back the mark set by the earlier ones.
    EXPECT_TRUE(processor.offsetsChanged());

    // A value that truncates to the stored offset, or a channel that is no offset, marks nothing.
    processor.resetActiveAreaOffsets();
    EXPECT_TRUE(processor.activeAreaOffsets() == Offsets{});
    // The reset has cleared the mark as well as the offsets. 0.9 and -0.9 both truncate to the
    // stored 0, so they must not set it again.
    processor.setActiveAreaOffset(10, 0.9);
    processor.setActiveAreaOffset(11, -0.9);
    processor.setActiveAreaOffset(9, 7.0);
    EXPECT_FALSE(processor.offsetsChanged());
    processor.setActiveAreaOffset(10, 12.9);
    EXPECT_TRUE(processor.offsetsChanged());
}

TEST_F(VideoProcessorTest, LiveControlValuesAndSwitchingLiveControlOff)
{
    // The second argument is the slot of the input's state object, which the monitoring tests use
    // to find it in the database.
    processor.addInput(sdiKey, 5);
    processor.addInput(hdmiKey, 6);
    // Trims are cut towards zero like the offsets: 40.7 becomes 40 and -12.9 becomes -12.
    processor.applyLiveControl(sdiKey, 0, 40.7);
    processor.applyLiveControl(hdmiKey, 9, -12.9);
    processor.applyLiveControl(hdmiKey, 10, 5.0); // not a proc-amp op
    processor.applyLiveControl(hdmiKey, -1, 5.0);
    processor.applyLiveControl({VideoInputKey::Dvi, 0}, 0, 5.0); // not registered
    ASSERT_NE(processor.procAmp(sdiKey), nullptr);
    ASSERT_NE(processor.procAmp(hdmiKey), nullptr);
    // A live-control value for an unknown input must not create an entry for it, so the lookup
    // still gives null.
    EXPECT_EQ(processor.procAmp({VideoInputKey::Dvi, 0}), nullptr);
    EXPECT_EQ(processor.procAmp(sdiKey)->trim(0), 40);
    EXPECT_EQ(processor.procAmp(hdmiKey)->trim(9), -12);
    EXPECT_TRUE(processor.procAmp(hdmiKey)->trimChanged().test(9));
    processor.setActiveAreaOffset(10, 4.0);
    processor.resetActiveAreaOffsets();
    // Leaves a nonzero width offset behind, so switching live control off below has an offset to
    // clear.
    processor.setActiveAreaOffset(12, 8.0);

    LiveControlProfile on;
    on.enabled = true;
    LiveControlProfile off;
    // Staying on, or turning on, changes nothing.
    processor.onLiveControlProfileChange(&on, &on);
    processor.onLiveControlProfileChange(&off, &on);
    EXPECT_EQ(processor.procAmp(sdiKey)->trim(0), 40);

    // Off (or a missing profile): every trim 0 and marked, the offsets cleared and marked.
    for (const LiveControlProfile *next : std::vector<const LiveControlProfile *>{&off, nullptr}) {
        // The second pass, with a null profile, meets trims and offsets that are zero already; the
        // marks must be set all the same.
        processor.onLiveControlProfileChange(&on, next);
        for (const auto &key : {sdiKey, hdmiKey}) {
            for (int op = 0; op < ProcAmpState::Count; ++op)
                EXPECT_EQ(processor.procAmp(key)->trim(op), 0) << op;
            // The marks must cover ops that were not touched by any live-control value too, so
            // that the zeros reach the whole amplifier.
            EXPECT_TRUE(processor.procAmp(key)->trimChanged().all());
        }
        EXPECT_TRUE(processor.activeAreaOffsets() == ZentavoVideoProcessor::ActiveAreaOffsets{});
        EXPECT_TRUE(processor.offsetsChanged());
    }
}

TEST_F(VideoProcessorTest, RegistrationAndStop)
{
    processor.addInput(sdiKey, 5);
    processor.addInput(hdmiKey, 6);
    processor.applyLiveControl(hdmiKey, 1, 3.0);
    // Input 1's trim was set before this call, and the check of 3 below shows that registering
    // again keeps it while the slot goes from 6 to 8.
    processor.addInput(hdmiKey, 8); // registered again: the slot moves, the state stays
    EXPECT_EQ(processor.inputSlots().at(hdmiKey), 8u);
    // Two keys were registered here, and the third entry is one the processor has without being
    // told. Registering the HDMI input twice adds no further entry.
    EXPECT_EQ(processor.inputs().size(), 3u);
    EXPECT_EQ(processor.procAmp(hdmiKey)->trim(1), 3);
    ASSERT_TRUE(initialise(nullptr));
    EXPECT_EQ(processor.timingEntries().count({VideoInputKey::Internal, VideoInputKey::ReferenceInput}), 1u);
    // Without a canvas the capacity stays at its default.
    EXPECT_EQ(processor.canvasCapacity(), CanvasCapacity());
    // Stopping empties the inputs, the slots and the timing entries, the processor's own entry
    // included. After that procAmp() gives null, so a caller has to look the state up again rather
    // than assume it is there.
    processor.stop();
    EXPECT_TRUE(processor.inputs().empty());
    EXPECT_TRUE(processor.inputSlots().empty());
    EXPECT_TRUE(processor.timingEntries().empty());
    EXPECT_EQ(processor.procAmp(hdmiKey), nullptr);
}

// The application's default EDID and the reconfiguration job both program the EEPROM: one at a
// time, each call's EDID verified, and the EEPROM ends with one of the two whole. The engine
// thread changes the canvas while the job runs on its own copy.
TEST_F(VideoProcessorTest, DefaultEdidBesideTheReconfigurationJob)
{
    CanvasProperties canvas = canvasWith(1920, 1080, 60.0, false);
    ASSERT_TRUE(initialise(&canvas));
    QByteArray defaultEdid;
    // This is the EDID that programDefaultEdid(true) is expected to write: the standard modes for
    // 3840 x 2160.
    ASSERT_TRUE(buildStandardModesEdid(defaultEdid, "Corvane Varro", {3840, 2160}, true));
    // Shared by two threads without a lock, hence atomic. The application thread only counts its
    // failures and the test's own thread checks the number after the join.
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread application([&] {
        for (int n = 0; n < 4; ++n)
            if (!processor.programDefaultEdid(true))
                ++failures;
        done = true;
    });
    CanvasProperties previous = canvas;
    // Goes on until the application thread is done, and for at least four turns, so the two
    // writers overlap. Turn 0 repeats the starting 1920 x 1080 and changes nothing; from turn 1 on
    // the size alternates with 1280 x 720, so each turn is a change.
    for (int n = 0; !done || n < 4; ++n) {
        CanvasProperties next = canvasWith(n % 2 ? 1280 : 1920, n % 2 ? 720 : 1080, 60.0, false);
        // next ends with this turn of the loop while the job may still be running, so the job must
        // not hold on to this pointer.
        processor.onCanvasPropertiesChange(&previous, &next);
        previous = next;
    }
    // The thread has to be joined before its object is destroyed, or std::terminate is called. For
    // that reason nothing between its start and this line may leave the test early, as a failing
    // ASSERT would.
    application.join();
    processor.waitForReconfiguration();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(eepromContents(board), buildCanvasInputEdid("Corvane Varro", previous.capacity, false));
    // With both writers idle, one more call must replace the canvas EDID completely.
    EXPECT_TRUE(processor.programDefaultEdid(true));
    EXPECT_EQ(eepromContents(board), defaultEdid);
}

TEST_F(VideoProcessorTest, GenlockSettingsFollowTheVideoProperties)
{
    VideoProperties video;
    video.genlockSource = sdiKey;
    video.genlockFrameRate = FrameRate(50.0, false);
    video.frameRateMultiplicationFactor = 2;
    CanvasProperties canvas = canvasWith(1920, 1080, 60.0, false);
    ::testing::internal::CaptureStderr();
    // Opened directly because the fixture's helper passes a canvas but no video properties.
    ASSERT_TRUE(processor.initialise(&canvas, &video));
    ::testing::internal::GetCapturedStderr();
    processor.waitForReconfiguration();
    EXPECT_EQ(processor.pipeline().timingMultiplier(), 2u);
    EXPECT_EQ(processor.pipeline().timingReference(), sdiKey);
    // The genlock rate of 50 decides, not the canvas rate of 60, and the multiplication factor of
    // 2 is not part of this value.
    EXPECT_DOUBLE_EQ(processor.outputFrameRate(), 50.0);

    VideoProperties next = video;
    next.genlockFrameRate = FrameRate(60.0, true);
    next.genlockSource = hdmiKey;
    next.frameRateMultiplicationFactor = 1;
    // Source, rate and factor change in a single call, and the three checks below make sure that
    // none of them hides another.
    processor.onVideoPropertiesChange(&video, &next);
    EXPECT_DOUBLE_EQ(processor.outputFrameRate(), 60.0 * 0.999000999000999);
    EXPECT_EQ(processor.pipeline().timingReference(), hdmiKey);
    EXPECT_EQ(processor.pipeline().timingMultiplier(), 1u);

    // A missing side changes nothing.
    processor.onVideoPropertiesChange(nullptr, &video);
    processor.onVideoPropertiesChange(&next, nullptr);
    EXPECT_EQ(processor.pipeline().timingReference(), hdmiKey);
}

// Presets come from files and remote clients: one without settings for its input, or for an
// input that was never registered, skips that input and applies the rest.
TEST_F(VideoProcessorTest, PresetProcAmpValuesSkipWhatIsMissing)
{
    // The board must be open before the presets, because the rows count register writes and not
    // just stored values.
    ASSERT_TRUE(initialise(nullptr));
    processor.addInput(sdiKey, 5);
    processor.addInput(hdmiKey, 6);
    // Fills the values with a ramp, first, first + 1 and so on, so that a value landing in the
    // wrong place shows: with 40 as the first, base(9) has to be 49.
    auto settingsFor = [](const VideoInputKey &key, int16_t first) {
        auto settings = std::make_unique<VideoInputPreset>(key);
        for (size_t n = 0; n < settings->procAmp.size(); ++n)
            settings->procAmp[n] = int16_t(first + int(n));
        return settings;
    };
    // Counts the register writes logged within one amplifier's address range, which tells an input
    // that was skipped from one that was rewritten with equal values.
    auto amplifierWrites = [this](uint64_t base) {
        return fpga.board.log().registerWrites(0, base, base + Nerin::ProcAmp::Bytes).size();
    };
    struct Case
    {
        const char *what;
        VideoInputKey current;
        std::vector<std::pair<VideoInputKey, int16_t>> settings;
        int16_t sdiFirst, hdmiFirst; // the bases expected after the preset
        bool sdiWritten, hdmiWritten;
    };
    // The rows run in order and skipped inputs keep their bases: the second row moves SDI from 40
    // to 60 while HDMI stays at 10, and the last two rows leave 60 and 10 as they are.
    const Case cases[] = {
        {"HDMI current with SDI settings", hdmiKey, {{hdmiKey, 10}, {sdiKey, 40}}, 40, 10, true, true},
        {"no settings for the current input", hdmiKey, {{sdiKey, 60}}, 60, 10, true, false},
        {"unregistered current input", {VideoInputKey::Dvi, 0}, {{{VideoInputKey::Dvi, 0}, 5}}, 60, 10, false, false},
        {"nothing at all", sdiKey, {}, 60, 10, false, false},
    };
    for (const auto &c : cases) {
        Preset preset;
        preset.videoInput = c.current;
        for (const auto &s : c.settings)
            preset.videoInputPresets[s.first] = settingsFor(s.first, s.second);
        // Clears the log so that the writes counted below belong to this preset alone.
        fpga.board.log().clear();
        processor.applyPreset(preset);
        EXPECT_EQ(processor.procAmp(sdiKey)->base(0), c.sdiFirst) << c.what;
        EXPECT_EQ(processor.procAmp(sdiKey)->base(9), c.sdiFirst + 9) << c.what;
        EXPECT_EQ(processor.procAmp(hdmiKey)->base(0), c.hdmiFirst) << c.what;
        EXPECT_EQ(amplifierWrites(Nerin::ProcAmp::SdiOffset) > 0, c.sdiWritten) << c.what;
        EXPECT_EQ(amplifierWrites(Nerin::ProcAmp::HdmiOffset) > 0, c.hdmiWritten) << c.what;
    }
}

// The monitoring on the simulated board with a project database: the SDI input is the current
// input; each row sets its signal and runs one tick.
class VideoMonitoringTest : public VideoProcessorTest
{
protected:
    void SetUp() override
    {
        VideoProcessorTest::SetUp();
        sdi = fpga.board.blockAt<Simulation::SdiRateAdapter>(0, Simulation::SdiRateAdapter::Offset);
        // Array index and slot must match what the lookups below use: mode state at 0, timing
        // state at 4 and the SDI input's state at 5, the same 5 that addInput() registers.
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), 0);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoTimingState>(), 4);
        auto state = std::make_unique<VideoInputState>();
        state->key = sdiKey;
        database.add(VIDEO_INPUT_ARRAY_ID, std::move(state), 5);
        processor.addInput(sdiKey, 5);
    }
    // Sets what the simulated SDI block reports for the next tick. While locked it leaves the gate
    // alone, so a gate opened by the processor stays open from one row to the next.
    void setSdiSignal(bool locked, uint16_t width = 1920, uint16_t height = 1080, double rate = 60.0)
    {
        sdi->setMeasurement(0, width);
        sdi->setMeasurement(1, height);
        sdi->setStatus(Simulation::SdiRateAdapter::Status, locked ? 1 : 0);
        if (!locked) // the receiver's gate closes with its lock
            fpga.board.write(0, Simulation::SdiRateAdapter::Offset + Simulation::SdiRateAdapter::Gate, 0);
        // The register holds a period, so it falls as the rate rises: 60 Hz gives 150000000 / 60 =
        // 2500000. A rate of 0 writes 0 and avoids the division.
        fpga.board.registers(0).set(0x4C000 + 4 * (4 * 2 + 3), rate > 0 ? uint32_t(150000000.0 / rate) : 0);
    }
    void selectSdi()
    {
        Hardware::InputPlacement placement;
        placement.key = sdiKey;
        placement.setEnabled(true);
        // In a helper, a failing ASSERT returns from the helper only; the calling test carries on
        // with its next statement.
        ASSERT_TRUE(processor.pipeline().applyInput(placement));
    }
    // A commit puts a new object in the slot, so tests compare this pointer before and after a
    // tick to see whether anything was committed. Fetch it again after each update().
    const VideoInputState *inputState() const
    {
        return Archive::getObject(VIDEO_INPUT_ARRAY_ID, 5).as<VideoInputState>();
    }
    const VideoModeState *modeState() const { return Archive::getObject(MISC_STATE_ARRAY_ID, 0).as<VideoModeState>(); }

    object_test::ProjectTestDatabase database;
    std::shared_ptr<Simulation::SdiRateAdapter> sdi;
    testing_support::LogCapture log;
};

TEST_F(VideoMonitoringTest, LockTransitionsAndIdleTicks)
{
    CanvasProperties canvas = canvasWith(1920, 1080, 60.0, true); // 59.94: a 60 Hz input still fits
    ASSERT_TRUE(initialise(&canvas));
    selectSdi();
    // One tick before the table lets the first-time work settle, so the first row can expect an
    // idle tick.
    processor.update();

    struct Row
    {
        const char *what;
        bool locked;
        uint16_t width;
        bool committed; // a tick that changes nothing commits nothing
        bool stateLocked;
        int stateWidth;
        const char *logged; // a line the tick logs, or null
    };
    // The rows are consecutive ticks, and each depends on the state the one before left. A lock
    // takes two committing ticks, one for the set-up and one after the gate has opened, and then
    // goes idle. 4096 is the widest signal that is set up; at 4097 the state is written without a
    // set-up and the next tick is idle. Width -1 is an empty QSize, while a lost signal writes 0.
    const Row rows[] = {
        {"idle", false, 1920, false, false, -1, nullptr},
        {"receiver locks: set-up", true, 1920, true, true, 1920, "SDI 1 signal was locked"},
        {"the gate opened: state update", true, 1920, true, true, 1920, nullptr},
        {"idle while locked", true, 1920, false, true, 1920, nullptr},
        {"gate closes, receiver still locked: set-up", true, 1280, true, true, 1280, "SDI 1 signal was locked"},
        {"the gate opened again", true, 1280, true, true, 1280, nullptr},
        {"lost", false, 1920, true, false, 0, "SDI 1 signal was lost"},
        {"idle while lost", false, 1920, false, false, 0, nullptr},
        {"4096 wide", true, 4096, true, true, 4096, "signal was locked"},
        {"the gate opened", true, 4096, true, true, 4096, nullptr},
        {"lost again", false, 4096, true, false, 0, "signal was lost"},
        {"4097 wide: state only", true, 4097, true, true, 4097, nullptr},
        {"idle at 4097", true, 4097, false, true, 4097, nullptr},
    };
    for (const Row &r : rows) {
        setSdiSignal(r.locked, r.width, 1080);
        // The row's text selects this step, so rewording the row that starts with "gate closes"
        // would change what it tests.
        if (std::string(r.what).rfind("gate closes", 0) == 0)
            fpga.board.write(0, Simulation::SdiRateAdapter::Offset + Simulation::SdiRateAdapter::Gate, 0);
        const VideoInputState *before = inputState();
        const VideoModeState *modeBefore = modeState();
        log.clear();
        processor.update();
        // Either object being replaced counts as a commit, so an idle row proves that both were
        // left alone.
        const bool committed = inputState() != before || modeState() != modeBefore;
        EXPECT_EQ(committed, r.committed) << r.what;
        EXPECT_EQ(inputState()->locked, r.stateLocked) << r.what;
        EXPECT_EQ(inputState()->resolution.width(), r.stateWidth) << r.what;
        EXPECT_EQ(modeState()->overrideFlag, r.stateLocked) << r.what;
        if (r.logged)
            EXPECT_NE(log.text().find(r.logged), std::string::npos) << r.what << ": " << log.text();
        else
            EXPECT_EQ(log.text().find("signal was"), std::string::npos) << r.what << ": " << log.text();
    }
}

// A database without the input's state object: the tick writes what it can and never throws.
TEST_F(VideoMonitoringTest, MissingStateObjectIsSkipped)
{
    ASSERT_TRUE(initialise(nullptr));
    selectSdi();
    processor.addInput(hdmiKey, 9); // no state object at 9
    setSdiSignal(true);
    EXPECT_NO_THROW(processor.update());
    // The HDMI input at slot 9 has no object to write to, and that must not keep the SDI input
    // from being updated.
    EXPECT_TRUE(inputState()->locked);
    EXPECT_NO_THROW(processor.update());
}

// The SDI input as the timing reference: its lock is logged and its measured rate written into the
// timing state once; an unchanged lock commits nothing.
TEST_F(VideoMonitoringTest, TimingReferenceLock)
{
    ASSERT_TRUE(initialise(nullptr));
    selectSdi();
    processor.pipeline().setTimingReference(sdiKey);
    auto setSource = [this](bool locked) {
        // 0x5 is binary 101: bit 0 is the present flag, and the bits above it hold 2.
        fpga.board.registers(0).set(0x4C000 + 4 * (4 * 2), locked ? 0x5 : 0); // present, lock state 2
        // Written on every call, 150000000 / 50 = 3000000, even when the source is not locked. The
        // rate must therefore disappear from the timing state because of the lost lock, not
        // because the measurement is gone.
        fpga.board.registers(0).set(0x4C000 + 4 * (4 * 2 + 3), uint32_t(150000000.0 / 50.0));
    };
    auto timingState = [] { return Archive::getObject(MISC_STATE_ARRAY_ID, 4).as<VideoTimingState>(); };
    struct Row
    {
        const char *what;
        bool locked;
        bool committed;
        const char *logged;
        bool rateKnown;
    };
    // Both transitions commit and log, and the repeated rows must do neither. The last column
    // expects the stored rate to go when the lock does.
    const Row rows[] = {
        {"locks", true, true, "SDI 1 timing reference was locked", true},
        {"stays locked", true, false, nullptr, true},
        {"lost", false, true, "SDI 1 timing reference was lost", false},
        {"stays lost", false, false, nullptr, false},
    };
    for (const Row &r : rows) {
        setSource(r.locked);
        const VideoTimingState *before = timingState();
        log.clear();
        processor.update();
        EXPECT_EQ(timingState() != before, r.committed) << r.what;
        EXPECT_EQ(timingState()->inputFrameRate(sdiKey) > 0, r.rateKnown) << r.what;
        if (r.logged)
            EXPECT_NE(log.text().find(r.logged), std::string::npos) << r.what << ": " << log.text();
        else
            EXPECT_EQ(log.text().find("timing reference"), std::string::npos) << r.what << ": " << log.text();
    }
}
