// The video processor on the simulated board with the real video pipeline: the product names and
// signal format codes, the EDID the canvas capacity selects as it lands in the HDMI input's
// EEPROM, which canvas changes start a reconfiguration, the live-control values and offsets, the
// reconfiguration job beside the application's default EDID (also under ThreadSanitizer), the
// preset's input placement, test patterns and stored frames, thumbnails and histograms, and the
// monitoring of the inputs and the timing reference with its notifications.

#include "video_engine/ZentavoVideoProcessor.h"
#include "hardware/HistogramGenerator.h"
#include "hardware/InputEdid.h"
#include "hardware/InputPlacement.h"
#include "hardware/ProcAmp.h"
#include "hardware/TestPattern.h"
#include "hardware/TimingCoordinator.h"
#include "hardware/VideoSwitch.h"
#include "hardware/tests/SimulatedFpga.h"
#include "hardware_simulation/blocks/HdmiBoard.h"
#include "hardware_simulation/blocks/HdmiGatedInput.h"
#include "hardware_simulation/blocks/HdmiReceiver.h"
#include "hardware_simulation/blocks/SdiRateAdapter.h"
#include "notifications_system/AbstractActiveTimingSourceEventPayload.h"
#include "notifications_system/AbstractActiveVideoSourceEventPayload.h"
#include "notifications_system/NotificationEvent.h"
#include "notifications_system/NotificationPayload.h"
#include "testing/LogCapture.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoInputPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoPipelineState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// The tests register these two keys in slots 5 and 6. A slot number is also the id of the input's
// state object in the video input array, so the number given to addInput and the id given to the
// database have to agree.
const VideoInputKey sdiKey{VideoInputKey::Sdi, 0};
const VideoInputKey hdmiKey{VideoInputKey::Hdmi, 0};

// Returns a deep copy of the EEPROM bytes, so a result stays as it was read even when a later
// reconfiguration programs the EEPROM again.
QByteArray eepromContents(const std::shared_ptr<Simulation::HdmiBoard> &board)
{
    const auto bytes = board->eeprom->contents();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// The rate is the nominal one, and the fractional flag scales it by 1000/1001: canvasWith(1920,
// 1080, 60.0, true) stands for a 59.94 Hz canvas. Properties that are not set here keep their
// defaults, so two canvases built by this helper differ just in the capacity and the HDR flag.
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
    // Codes 8 and 10 and the out-of-range 0xFFFFFFFF share the plain "Corvane", so an unknown code
    // still yields a usable name. The comparison is exact, which makes the trailing space of
    // "Halvorn Lunet-2 " part of the expected value.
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
    // Format 1 and format 2 differ only in the lowest bit of the code, 0x201 against 0x200, while
    // format 3 moves to 0x300. The panel code below uses the same values.
    EXPECT_EQ(inputSignalFormatCode(1), 0x201u);
    EXPECT_EQ(inputSignalFormatCode(2), 0x200u);
    EXPECT_EQ(inputSignalFormatCode(3), 0x300u);
    struct Case
    {
        bool overrideSet, stillShown;
        uint8_t stillFormat, inputFormat;
        uint32_t code;
    };
    // The rows fix the order of precedence. In the first, still format 3 and input format 4 would
    // give 0x300 or 0x400, so 0x200 can only come from the override. A shown still decides next,
    // unless its format is 1, which hands the choice to the input: input 3 gives 0x300. In the
    // last row no still is shown, so its format 4 is ignored and input format 1 gives 0x201.
    const Case cases[] = {
        {true, true, 3, 4, 0x200}, // the override wins
        {false, true, 4, 3, 0x400}, // a still in its own format
        {false, true, 1, 3, 0x300}, // a still that follows the input
        {false, false, 4, 1, 0x201},
    };
    for (const auto &c : cases)
        EXPECT_EQ(panelSignalFormatCode(c.overrideSet, c.stillShown, c.stillFormat, c.inputFormat), c.code)
            << c.overrideSet << c.stillShown << int(c.stillFormat) << int(c.inputFormat);
    // Only formats 3 and 4 have a transfer curve code of their own. Formats 1 and 2 both map to 0.
    EXPECT_EQ(transferCurveCode(3), 1u);
    EXPECT_EQ(transferCurveCode(4), 2u);
    EXPECT_EQ(transferCurveCode(2), 0u);
    EXPECT_EQ(transferCurveCode(1), 0u);
}

class VideoProcessorTest : public ::testing::Test
{
protected:
    // The delay function advances the manual clock instead of sleeping, so a wait the processor
    // makes through it costs no real time. Product code 7 is the one named "Corvane Varro", which
    // is why the EDIDs expected below carry that name.
    VideoProcessorTest() : processor(3, 7, clock, [this](uint32_t ms) { clock.advanceMs(ms); }) { }

    void SetUp() override
    {
        // Every test starts from the same EEPROM contents. They do not form an EDID, whose header
        // needs six FF bytes in a row, so an EDID found there later was written during the test.
        board = fpga.board.blockAt<Simulation::HdmiReceiver>(0, Simulation::HdmiReceiver::Offset)->board();
        std::array<uint8_t, 256> blank{};
        blank[1] = 0xFF;
        board->eeprom->setContents(blank);
    }

    // Opens the processor and returns once the reconfiguration started by a given canvas has
    // finished, so a caller can read the EEPROM straight away. A null canvas is allowed and leaves
    // the capacity at its default. The captured messages are shown only when opening fails.
    bool initialise(const CanvasProperties *canvas)
    {
        ::testing::internal::CaptureStderr(); // the SDI receivers' microcode is not installed here
        const bool opened = processor.initialise(canvas);
        // The wait comes before the capture ends, so that what the job writes to stderr from its
        // own thread is captured as well.
        processor.waitForReconfiguration();
        const std::string messages = ::testing::internal::GetCapturedStderr();
        if (!opened)
            ADD_FAILURE() << messages;
        return opened;
    }

    // The order of these members matters. The processor is constructed after the simulated board
    // and the clock and destroyed before them, so both exist for its whole life, including for the
    // delay function that captures this fixture.
    HardwareTest::SimulatedFpga fpga;
    ManualWaitClock clock;
    ZentavoVideoProcessor processor;
    std::shared_ptr<Simulation::HdmiBoard> board;
};

TEST_F(VideoProcessorTest, CanvasCapacitySelectsTheEdidBuilder)
{
    const QString name = QStringLiteral("Corvane Varro");
    // The second parameter has to stay a reference. The compiler may evaluate the two arguments in
    // either order, and a reference to the buffer is read only inside the lambda, after the
    // builder has filled it; a parameter by value could copy the previous row's EDID. A builder
    // that fails gives an empty array, which the size check in the loop rejects.
    auto built = [](bool ok, const QByteArray &edid) { return ok ? edid : QByteArray(); };
    QByteArray edid;
    struct Case
    {
        const char *what;
        CanvasProperties canvas;
        QByteArray expected;
    };
    // The expected EDIDs come straight from the four builders, so a row fails if the processor
    // picks another builder or other arguments. A custom size is built with its own rate, or
    // preferring that rate when ultra-low latency is set as well; otherwise a rate above 60
    // selects the builder that goes up to the canvas rate. The last row's rate is 50 * 1000/1001,
    // about 49.95 Hz.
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
    // The first row goes through initialise, the others through a canvas change, so both ways into
    // the reconfiguration are covered.
    ASSERT_TRUE(initialise(&cases[0].canvas));
    EXPECT_EQ(eepromContents(board), cases[0].expected) << cases[0].what;
    for (size_t n = 1; n < cases.size(); ++n) {
        const auto &c = cases[n];
        ASSERT_EQ(c.expected.size(), 256) << c.what;
        // The builder choice is checked on its own first and then through the EEPROM. If this line
        // passes and the EEPROM comparison fails, the fault lies in the job or the programming,
        // not in the choice of the builder.
        EXPECT_EQ(buildCanvasInputEdid(name, c.canvas.capacity, c.canvas.hdrEnabled), c.expected) << c.what;
        // The preceding row is passed as the old canvas because the processor compares the two
        // sides. Neighbouring rows must therefore differ in capacity or HDR, or no job would start
        // and the EEPROM would keep the old EDID.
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
    // Opening with a canvas counts as the first reconfiguration, so the counts below start from 1.
    EXPECT_EQ(processor.reconfigurations(), 1);

    CanvasProperties other = canvas;
    // Pixel pitch and grid spacing change how the canvas is described but not its capacity, so the
    // count has to stay at 1. A null on either side gives nothing to compare and is ignored too.
    other.pixelPitch = 3.9;
    other.gridSpacing = 20;
    processor.onCanvasPropertiesChange(&canvas, &other);
    EXPECT_EQ(processor.reconfigurations(), 1);
    processor.onCanvasPropertiesChange(nullptr, &other);
    processor.onCanvasPropertiesChange(&canvas, nullptr);
    EXPECT_EQ(processor.reconfigurations(), 1);

    other.hdrEnabled = !canvas.hdrEnabled;
    processor.onCanvasPropertiesChange(&canvas, &other);
    // The count is read without waiting for the job, so it must already include the change when
    // onCanvasPropertiesChange returns.
    EXPECT_EQ(processor.reconfigurations(), 2);
    CanvasProperties wider = other;
    wider.capacity.resolution = QSize(4096, 2160);
    // This change follows the HDR change without a wait between them, so the earlier job may still
    // be running. After the wait the EEPROM must hold the EDID of the later canvas.
    processor.onCanvasPropertiesChange(&other, &wider);
    EXPECT_EQ(processor.reconfigurations(), 3);
    processor.waitForReconfiguration();
    EXPECT_EQ(eepromContents(board), buildCanvasInputEdid("Corvane Varro", wider.capacity, wider.hdrEnabled));
}

TEST_F(VideoProcessorTest, FailedOpenAppliesNothing)
{
    // The second processor shares the simulated board with the fixture's one, which is opened
    // first and holds the register windows.
    ZentavoVideoProcessor second(3, 7, clock);
    ASSERT_TRUE(initialise(nullptr));
    // The second processor gets a real canvas on purpose: had it opened, the canvas would have
    // started a reconfiguration, so a count of 0 shows that the failure stopped everything after
    // it.
    CanvasProperties canvas = canvasWith(1280, 720, 50.0, false);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(second.initialise(&canvas)); // the board's windows are the first pipeline's
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(second.reconfigurations(), 0);
}

TEST_F(VideoProcessorTest, ActiveAreaOffsetsTruncateAndMarkChanges)
{
    using Offsets = ZentavoVideoProcessor::ActiveAreaOffsets;
    // 70000 - 65536 = 4464, which fits an int16_t as a positive number.
    const int16_t wrapped = int16_t(70000 & 0xFFFF);
    struct Step
    {
        int channel;
        double value;
        Offsets offsets; // left, top, width, height
    };
    // The steps build on each other, so a row lists all four offsets as they stand after it.
    // Channel 10 is the top, 11 the left, 12 the width and 13 the height. Values are truncated
    // toward zero: 12.9 becomes 12 and -3.7 becomes -3, not -4. Channels 9 and 14 lie just outside
    // the range, and a NaN leaves the stored top at 12.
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
    EXPECT_TRUE(processor.offsetsChanged());

    // A value that truncates to the stored offset, or a channel that is no offset, marks nothing.
    processor.resetActiveAreaOffsets();
    // The reset also takes back the change mark, or the check after the next three calls would
    // still see the mark left by the steps above.
    EXPECT_TRUE(processor.activeAreaOffsets() == Offsets{});
    // 0.9 and -0.9 both truncate to 0, the value already stored. The comparison is made on the
    // truncated value, so neither sets the mark, while 12.9 further down becomes 12 and does.
    processor.setActiveAreaOffset(10, 0.9);
    processor.setActiveAreaOffset(11, -0.9);
    processor.setActiveAreaOffset(9, 7.0);
    EXPECT_FALSE(processor.offsetsChanged());
    processor.setActiveAreaOffset(10, 12.9);
    EXPECT_TRUE(processor.offsetsChanged());
}

TEST_F(VideoProcessorTest, LiveControlValuesAndSwitchingLiveControlOff)
{
    processor.addInput(sdiKey, 5);
    processor.addInput(hdmiKey, 6);
    // Trims are truncated toward zero like the offsets: 40.7 is stored as 40 and -12.9 as -12.
    // Operation 9 is accepted while 10 and -1 are ignored, and a value for an unregistered input
    // must not create a state for it, which the null procAmp of the DVI key confirms.
    processor.applyLiveControl(sdiKey, 0, 40.7);
    processor.applyLiveControl(hdmiKey, 9, -12.9);
    processor.applyLiveControl(hdmiKey, 10, 5.0); // not a proc-amp op
    processor.applyLiveControl(hdmiKey, -1, 5.0);
    processor.applyLiveControl({VideoInputKey::Dvi, 0}, 0, 5.0); // not registered
    ASSERT_NE(processor.procAmp(sdiKey), nullptr);
    ASSERT_NE(processor.procAmp(hdmiKey), nullptr);
    EXPECT_EQ(processor.procAmp({VideoInputKey::Dvi, 0}), nullptr);
    EXPECT_EQ(processor.procAmp(sdiKey)->trim(0), 40);
    EXPECT_EQ(processor.procAmp(hdmiKey)->trim(9), -12);
    EXPECT_TRUE(processor.procAmp(hdmiKey)->trimChanged().test(9));
    processor.setActiveAreaOffset(10, 4.0);
    processor.resetActiveAreaOffsets();
    // Leaves one offset that is not zero, a width of 8, so that switching live control off has
    // something to clear.
    processor.setActiveAreaOffset(12, 8.0);

    LiveControlProfile on;
    on.enabled = true;
    LiveControlProfile off;
    // Staying on, or turning on, changes nothing.
    processor.onLiveControlProfileChange(&on, &on);
    // The processor acts on the pair of old and new profile. Trims already set have to survive the
    // change from off to on.
    processor.onLiveControlProfileChange(&off, &on);
    EXPECT_EQ(processor.procAmp(sdiKey)->trim(0), 40);

    // Off (or a missing profile): every trim 0 and marked, the offsets cleared and marked.
    for (const LiveControlProfile *next : std::vector<const LiveControlProfile *>{&off, nullptr}) {
        processor.onLiveControlProfileChange(&on, next);
        for (const auto &key : {sdiKey, hdmiKey}) {
            for (int op = 0; op < ProcAmpState::Count; ++op)
                EXPECT_EQ(processor.procAmp(key)->trim(op), 0) << op;
            // The marks cover every operation, also those whose trim was 0 before: the SDI input
            // had only operation 0 set, yet all its operations end up marked.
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
    // A second registration under the same key must not replace the proc-amp state. The trim of 3
    // set a line earlier is still there afterwards, while the slot goes from 6 to 8.
    processor.addInput(hdmiKey, 8); // registered again: the slot moves, the state stays
    EXPECT_EQ(processor.inputSlots().at(hdmiKey), 8u);
    // Two inputs were added and three are expected, so the processor holds one entry that this
    // test did not register.
    EXPECT_EQ(processor.inputs().size(), 3u);
    EXPECT_EQ(processor.procAmp(hdmiKey)->trim(1), 3);
    ASSERT_TRUE(initialise(nullptr));
    EXPECT_EQ(processor.timingEntries().count({VideoInputKey::Internal, VideoInputKey::ReferenceInput}), 1u);
    // Without a canvas nothing is applied, and the capacity stays the default-constructed one.
    EXPECT_EQ(processor.canvasCapacity(), CanvasCapacity());
    // Stopping drops the inputs, their slots and the timing entries together. A proc-amp looked up
    // before the stop must not be used after it, since the same lookup now gives null.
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
    // This is what programDefaultEdid(true) is expected to write: the standard modes up to
    // 3840x2160 with HDR. It is built once, before the threads start, and compared at the end.
    ASSERT_TRUE(buildStandardModesEdid(defaultEdid, "Corvane Varro", {3840, 2160}, true));
    // Both values are written by the application thread, and done is polled by this one while that
    // thread runs, hence the atomics. The done flag is set after the fourth call, so the loop
    // below cannot end while a default EDID is still being programmed.
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread application([&] {
        for (int n = 0; n < 4; ++n)
            if (!processor.programDefaultEdid(true))
                ++failures;
        done = true;
    });
    CanvasProperties previous = canvas;
    // Runs until the application thread has finished, and for at least four passes if that thread
    // is quicker. Odd passes use 1280x720 and even ones 1920x1080, so from the second pass on each
    // call is a real change. The first pass repeats the opening canvas and starts nothing.
    for (int n = 0; !done || n < 4; ++n) {
        CanvasProperties next = canvasWith(n % 2 ? 1280 : 1920, n % 2 ? 720 : 1080, 60.0, false);
        processor.onCanvasPropertiesChange(&previous, &next);
        // The next object goes out of scope at the end of the pass while its job may still be
        // running. That is why the job needs its own copy of the canvas.
        previous = next;
    }
    application.join();
    processor.waitForReconfiguration();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(eepromContents(board), buildCanvasInputEdid("Corvane Varro", previous.capacity, false));
    // No job is running at this point, so the default EDID has to be in the EEPROM byte for byte
    // when the call returns.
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
    // Calls the processor directly because the fixture's helper passes no video properties.
    ASSERT_TRUE(processor.initialise(&canvas, &video));
    ::testing::internal::GetCapturedStderr();
    processor.waitForReconfiguration();
    EXPECT_EQ(processor.pipeline().timingMultiplier(), 2u);
    EXPECT_EQ(processor.pipeline().timingReference(), sdiKey);
    // The canvas rate is 60 and the multiplication factor 2, yet the output rate is the genlock
    // rate of 50: it takes neither the canvas rate nor the factor into account.
    EXPECT_DOUBLE_EQ(processor.outputFrameRate(), 50.0);

    VideoProperties next = video;
    next.genlockFrameRate = FrameRate(60.0, true);
    next.genlockSource = hdmiKey;
    next.frameRateMultiplicationFactor = 1;
    processor.onVideoPropertiesChange(&video, &next);
    // The fractional flag applies to the genlock rate as it does to the canvas rate: 60 *
    // 1000/1001 is about 59.94 Hz.
    EXPECT_DOUBLE_EQ(processor.outputFrameRate(), 60.0 * 0.999000999000999);
    EXPECT_EQ(processor.pipeline().timingReference(), hdmiKey);
    EXPECT_EQ(processor.pipeline().timingMultiplier(), 1u);

    // A missing side changes nothing.
    processor.onVideoPropertiesChange(nullptr, &video);
    processor.onVideoPropertiesChange(&next, nullptr);
    // The first of the two calls carried the old properties, whose source is SDI. If a missing
    // side were accepted, the reference would have gone back to SDI.
    EXPECT_EQ(processor.pipeline().timingReference(), hdmiKey);
}

// Presets come from files and remote clients: one without settings for its input, or for an
// input that was never registered, skips that input and applies the rest.
TEST_F(VideoProcessorTest, PresetProcAmpValuesSkipWhatIsMissing)
{
    ASSERT_TRUE(initialise(nullptr));
    processor.addInput(sdiKey, 5);
    processor.addInput(hdmiKey, 6);
    // Fills the values with a rising sequence, first, first + 1 and so on, so that checking
    // base(0) and base(9) shows that the array was taken over in order and not just its first
    // element.
    auto settingsFor = [](const VideoInputKey &key, int16_t first) {
        auto settings = std::make_unique<VideoInputPreset>(key);
        for (size_t n = 0; n < settings->procAmp.size(); ++n)
            settings->procAmp[n] = int16_t(first + int(n));
        return settings;
    };
    // Counts the register writes in one amplifier's window. The log is cleared before each preset,
    // so a count above 0 means that this very preset reached the hardware.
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
    // The rows run on the same processor, and the expected bases carry over. The second row moves
    // SDI to 60 and leaves HDMI at the 10 of the first row; the last two change nothing, so 60 and
    // 10 remain. SDI settings apply even while HDMI is the current input.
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
        fpga.board.log().clear();
        processor.applyPreset(preset);
        EXPECT_EQ(processor.procAmp(sdiKey)->base(0), c.sdiFirst) << c.what;
        EXPECT_EQ(processor.procAmp(sdiKey)->base(9), c.sdiFirst + 9) << c.what;
        EXPECT_EQ(processor.procAmp(hdmiKey)->base(0), c.hdmiFirst) << c.what;
        EXPECT_EQ(amplifierWrites(Nerin::ProcAmp::SdiOffset) > 0, c.sdiWritten) << c.what;
        EXPECT_EQ(amplifierWrites(Nerin::ProcAmp::HdmiOffset) > 0, c.hdmiWritten) << c.what;
    }
}

// The notifications posted to the application object, by payload name.
class NotificationRecorder : public QObject
{
public:
    // The filter sits on the application object, so a QCoreApplication must exist before a
    // recorder is created.
    NotificationRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~NotificationRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }
    // The names delivered since the last call.
    std::vector<std::string> take()
    {
        // Delivers the waiting notifications at once, without an event loop. They pass through
        // eventFilter below, which collects their names before this function hands them over.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), NotificationEvent::eventType());
        std::vector<std::string> names;
        // The swap leaves the member empty, so a notification is returned by one call only.
        names.swap(m_names);
        return names;
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != NotificationEvent::eventType())
            return false;
        // The cast relies on the type check above, which lets nothing but notification events
        // through.
        const auto &payload = static_cast<NotificationEvent *>(event)->payload;
        const auto &base = payloadBase(payload);
        std::string name = base.name();
        // Payloads about a video or timing source get the key's text added, so the tests can tell
        // which input a notification was about. Other payloads are recorded by name alone.
        if (const auto *video = dynamic_cast<const AbstractActiveVideoSourceEventPayload *>(&base))
            name += " " + videoInputKeyText(video->source).toStdString();
        if (const auto *timing = dynamic_cast<const AbstractActiveTimingSourceEventPayload *>(&base))
            name += " " + videoInputKeyText(timing->source).toStdString();
        m_names.push_back(name);
        // Returning true ends the delivery here, so the application object does not see the
        // notification. Events of other types pass through.
        return true;
    }

private:
    std::vector<std::string> m_names;
};

// The monitoring on the simulated board with a project database: the SDI input is the current
// input; each row sets its signal and runs one tick.
class VideoMonitoringTest : public VideoProcessorTest
{
protected:
    VideoMonitoringTest() : database({{FRAME_STORE_METADATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store"), 16}})
    { }

    void SetUp() override
    {
        VideoProcessorTest::SetUp();
        sdi = fpga.board.blockAt<Simulation::SdiRateAdapter>(0, Simulation::SdiRateAdapter::Offset);
        hdmi = fpga.board.blockAt<Simulation::HdmiGatedInput>(0, Simulation::HdmiGatedInput::Offset);
        // The ids matter: the tests read the mode state back at 0, the timing state at 4 and the
        // pipeline state at 10, the places where the processor updates them.
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), 0);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoTimingState>(), 4);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoPipelineState>(), 10);
        auto state = std::make_unique<VideoInputState>();
        state->key = sdiKey;
        database.add(VIDEO_INPUT_ARRAY_ID, std::move(state), 5);
        processor.addInput(sdiKey, 5);
    }
    // Sets what the receiver reports, but nothing reacts until the next update. The gate is only
    // ever closed here, on a lost lock. Opening it is left to the processor, which is why a fresh
    // lock takes two ticks: one for the set-up and one that finds the gate open.
    void setSdiSignal(bool locked, uint16_t width = 1920, uint16_t height = 1080, double rate = 60.0)
    {
        sdi->setMeasurement(0, width);
        sdi->setMeasurement(1, height);
        sdi->setStatus(Simulation::SdiRateAdapter::Status, locked ? 1 : 0);
        if (!locked) // the receiver's gate closes with its lock
            fpga.board.write(0, Simulation::SdiRateAdapter::Offset + Simulation::SdiRateAdapter::Gate, 0);
        setMeasuredRate(Nerin::TimingCoordinator::Sdi, rate);
    }
    // The HDMI input's measurements; signalling is the colour word (0x1C bits 2-14).
    void setHdmiSignal(bool locked, uint16_t width = 1920, uint16_t height = 1080, uint32_t signalling = 0)
    {
        // The low half of the word is the active width and the high half the full line length. The
        // totals stay at 2200 by 1125 whatever active size is asked for, and the line-length test
        // relies on that starting value.
        hdmi->setSignal(Simulation::HdmiGatedInput::Widths, uint32_t(width) | 2200u << 16);
        hdmi->setSignal(0x04, uint32_t(height) | 1125u << 16);
        hdmi->setSignal(Simulation::HdmiGatedInput::Gate, signalling);
        // Lock is bit 1 of the HDMI status, unlike bit 0 in the SDI one.
        hdmi->setSignal(Simulation::HdmiGatedInput::Status, locked ? 2 : 0);
        if (!locked)
            hdmi->setGateOpen(false);
        setMeasuredRate(Nerin::TimingCoordinator::Hdmi, 60.0);
    }
    // The register holds the frame period in units of 1/150000000 s, so 60 Hz is written as
    // 2500000 and 50 Hz as 3000000. A rate of 0 writes 0, meaning no measurement, and avoids a
    // division by zero. Each source has four words, of which this is the last.
    void setMeasuredRate(unsigned source, double rate)
    {
        fpga.board.registers(0).set(Nerin::TimingCoordinator::Offset + 4 * (4 * source + 3),
                                    rate > 0 ? uint32_t(150000000.0 / rate) : 0);
    }
    // The timing coordinator's status of a source: present (stable) and lock state 2 (locked).
    void setTimingSource(unsigned source, bool locked, bool present, double rate = 50.0)
    {
        // The first of the source's four words. Lock state 2 sits one bit up, above the present
        // bit, so it appears as 4, and a source that is locked and stable reads 5.
        fpga.board.registers(0).set(Nerin::TimingCoordinator::Offset + 4 * (4 * source),
                                    (present ? 1u : 0u) | (locked ? 4u : 0u));
        setMeasuredRate(source, rate);
    }
    uint32_t patternRegister(unsigned n) { return fpga.board.registers(0).get(Nerin::TestPattern::Offset + 4 * n); }
    size_t patternWrites()
    {
        return fpga.board.log()
            .registerWrites(0, Nerin::TestPattern::Offset, Nerin::TestPattern::Offset + Nerin::TestPattern::Bytes)
            .size();
    }
    // Changes one object the way the application would, inside a transaction. Only the commit
    // makes the change visible to later getObject calls.
    template<class T> void edit(Archive::ArrayId array, Archive::ObjectId id, const std::function<void(T &)> &change)
    {
        Archive::EditTransaction transaction;
        change(*Archive::editObject(array, id).as<T>());
        transaction.commit();
    }
    // Makes SDI the pipeline's current input without going through a preset. The return type is
    // void because the ASSERT macros need it.
    void selectSdi()
    {
        Hardware::InputPlacement placement;
        placement.key = sdiKey;
        placement.setEnabled(true);
        ASSERT_TRUE(processor.pipeline().applyInput(placement));
    }
    // Look the object up again after a tick. A commit puts another object in its place, and the
    // tests use the changed address as the sign that something was committed.
    const VideoInputState *inputState() const
    {
        return Archive::getObject(VIDEO_INPUT_ARRAY_ID, 5).as<VideoInputState>();
    }
    // The HDMI input beside the SDI one, its state in slot 6.
    void addHdmiInput()
    {
        auto state = std::make_unique<VideoInputState>();
        state->key = hdmiKey;
        database.add(VIDEO_INPUT_ARRAY_ID, std::move(state), 6);
        processor.addInput(hdmiKey, 6);
    }
    const VideoModeState *modeState() const { return Archive::getObject(MISC_STATE_ARRAY_ID, 0).as<VideoModeState>(); }

    // The database is constructed after the base fixture's processor and destroyed before it, so
    // the processor's constructor and destructor cannot count on project objects.
    object_test::ProjectTestDatabase database;
    std::shared_ptr<Simulation::SdiRateAdapter> sdi;
    std::shared_ptr<Simulation::HdmiGatedInput> hdmi;
    testing_support::LogCapture log;
};

TEST_F(VideoMonitoringTest, LockTransitionsAndIdleTicks)
{
    CanvasProperties canvas = canvasWith(1920, 1080, 60.0, true); // 59.94: a 60 Hz input still fits
    ASSERT_TRUE(initialise(&canvas));
    selectSdi();
    // One tick before the table gets the first-time updates out of the way, so that the opening
    // idle row can expect no commit.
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
    // Each row starts from the state the previous one left. A new lock takes two committing ticks,
    // the set-up and then the update once the gate is open, and after that a tick is idle. 4096 is
    // the widest line that gets a set-up: at 4097 the state records the size and the lock, but no
    // lock is logged and no second update follows. The width of -1 is that of a state never
    // written; a loss sets it to 0.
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
        // The start of the row's name triggers this step, so a renamed row would no longer close
        // the gate. Closing it under a receiver that stays locked must lead to a new set-up, here
        // with the new width of 1280.
        if (std::string(r.what).rfind("gate closes", 0) == 0)
            fpga.board.write(0, Simulation::SdiRateAdapter::Offset + Simulation::SdiRateAdapter::Gate, 0);
        // These pointers are only compared and never read after the tick, since a commit may have
        // replaced the objects.
        const VideoInputState *before = inputState();
        const VideoModeState *modeBefore = modeState();
        log.clear();
        processor.update();
        const bool committed = inputState() != before || modeState() != modeBefore;
        EXPECT_EQ(committed, r.committed) << r.what;
        EXPECT_EQ(inputState()->locked, r.stateLocked) << r.what;
        EXPECT_EQ(inputState()->resolution.width(), r.stateWidth) << r.what;
        // The override flag of the mode state has to follow the lock of the current input in every
        // row, including the 4097 one that gets no set-up.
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
    // The HDMI input is registered under a slot with no object behind it, while the SDI input has
    // one.
    processor.addInput(hdmiKey, 9); // no state object at 9
    setSdiSignal(true);
    EXPECT_NO_THROW(processor.update());
    // The SDI state is still updated in the same tick, so the missing HDMI object does not stop
    // the others.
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
    // Writes the same words as setTimingSource, for source index 2. The measured period stays at
    // 50 Hz when the lock goes, so a rate that disappears from the timing state is the effect of
    // the lost lock and not of a missing measurement.
    auto setSource = [this](bool locked) {
        fpga.board.registers(0).set(0x4C000 + 4 * (4 * 2), locked ? 0x5 : 0); // present, lock state 2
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
        // A rate of 0 or less stands for an unknown one, which is what the entry must return to
        // after a loss.
        EXPECT_EQ(timingState()->inputFrameRate(sdiKey) > 0, r.rateKnown) << r.what;
        if (r.logged)
            EXPECT_NE(log.text().find(r.logged), std::string::npos) << r.what << ": " << log.text();
        else
            EXPECT_EQ(log.text().find("timing reference"), std::string::npos) << r.what << ": " << log.text();
    }
}

// The preset's current input goes to the pipeline with the settings' window of the input shown in
// the active area of the canvas, moved by the live offsets; the same preset again leaves the input
// as it is unless its fade word asks. The active rectangle reaches the pipeline state at the next
// tick.
TEST_F(VideoMonitoringTest, PresetPlacesTheInputWithItsActiveArea)
{
    ASSERT_TRUE(initialise(nullptr));
    // The input is locked and has had one tick before the first preset, so the steps below start
    // with a known signal.
    setSdiSignal(true);
    processor.update();
    // Writes to the video switch are taken as the sign that the input was applied again. A preset
    // that leaves the input alone must produce none.
    auto switchWrites = [this] {
        return fpga.board.log()
            .registerWrites(0, Nerin::VideoSwitch::Offset, Nerin::VideoSwitch::Offset + Nerin::VideoSwitch::Bytes)
            .size();
    };
    auto pipelineArea = [] { return Archive::getObject(MISC_STATE_ARRAY_ID, 10).as<VideoPipelineState>()->area; };

    Preset preset;
    preset.videoInput = sdiKey;
    auto settings = std::make_unique<VideoInputPreset>(sdiKey);
    settings->window = {100, 50, 800, 600};
    preset.videoInputPresets[sdiKey] = std::move(settings);
    preset.activeAreaPreset = std::make_unique<ActiveAreaPreset>();
    preset.activeAreaPreset->area = QRect(10, 20, 640, 360);
    preset.activeAreaPreset->modeByte = Hardware::InputPlacement::Stretch;

    struct Step
    {
        const char *what;
        std::function<void()> change;
        bool applied;
        int destinationX;
        QRect active;
    };
    // Offset channel 11 is the left edge. The second step stores 5 there but does not apply the
    // input, so the destination stays at 10. The fade then applies it: 10 + 5 = 15. The new area
    // starts at 0, giving 0 + 5 = 5. With the area switched off the destination still has the
    // offset of 5, but the active rectangle is empty. The fourth step also sets the fade back to
    // 0, so that the new area alone is the reason for applying.
    const Step steps[] = {
        {"first preset", [] {}, true, 10, QRect(10, 20, 640, 360)},
        // The offsets wait for the next application of the input.
        {"same preset with a live offset", [this] { processor.setActiveAreaOffset(11, 5.0); }, false, 10,
         QRect(10, 20, 640, 360)},
        {"a fade asks for the input", [&] { preset.fadeTimeMs = 500; }, true, 15, QRect(15, 20, 640, 360)},
        {"another area", [&] { preset.fadeTimeMs = 0, preset.activeAreaPreset->area = QRect(0, 0, 960, 540); }, true, 5,
         QRect(5, 0, 960, 540)},
        {"the area switched off", [&] { preset.activeAreaPreset->flag = false; }, true, 5, QRect()},
    };
    for (const Step &s : steps) {
        s.change();
        fpga.board.log().clear();
        processor.applyPreset(preset);
        EXPECT_EQ(switchWrites() > 0, s.applied) << s.what;
        const Hardware::InputPlacement &placement = processor.pipeline().placement();
        EXPECT_EQ(placement.key, sdiKey) << s.what;
        EXPECT_TRUE(placement.crop == (Hardware::CropRect{100, 50, 800, 600})) << s.what;
        EXPECT_EQ(placement.destination.x, s.destinationX) << s.what;
        // The processor knows the new rectangle as soon as the preset is applied, whereas the
        // stored pipeline state gets it in the update that follows.
        EXPECT_EQ(processor.activeRect(), s.active) << s.what;
        processor.update();
        EXPECT_EQ(pipelineArea(), s.active) << s.what;
    }
    // Nothing has changed since the last step's tick, so another one must leave the object in
    // place, seen by its unchanged address.
    const VideoPipelineState *before = Archive::getObject(MISC_STATE_ARRAY_ID, 10).as<VideoPipelineState>();
    processor.update();
    EXPECT_EQ(Archive::getObject(MISC_STATE_ARRAY_ID, 10).as<VideoPipelineState>(), before) << "an idle tick";
}

// What the mode state shows drives the generator: a test pattern in the properties' HDR format, a
// stored frame in its own format (From Input when it follows the input or does not exist), the
// fallback frame while the fallback is active.
TEST_F(VideoMonitoringTest, TestPatternsAndStoredFrames)
{
    auto patterns = std::make_unique<TestPatternProperties>();
    patterns->format = 3;
    database.add(MISC_ARRAY_ID, std::move(patterns), 15);
    auto fallback = std::make_unique<FallbackFrame>();
    fallback->frame = 3;
    database.add(MISC_ARRAY_ID, std::move(fallback), 16);
    ASSERT_TRUE(initialise(nullptr));
    // With nothing shown yet, the still format is already that of the stored test pattern
    // properties.
    EXPECT_EQ(processor.stillFormat(), 3);

    // Reports a change of frame 3 as the database would, with the object as it is now. The
    // processor then has to work out the still again by itself, because the rows that use this do
    // not hand over a mode state.
    auto frameChanged = [this] {
        Archive::ArrayChangeSet changes;
        changes.insert(Archive::ArrayObjectChange{3, Archive::getObject(FRAME_STORE_METADATA_ARRAY_ID, 3), {}});
        processor.onFrameStoreArrayChange(Archive::ArrayChangeSignal(
            database.id(), FRAME_STORE_METADATA_ARRAY_ID, std::make_shared<const Archive::ArrayChangeSet>(changes)));
    };
    struct Step
    {
        const char *what;
        std::function<void()> change;
        uint32_t code;
        uint8_t format;
        uint32_t formatEncoding; // the generator's register 8
        bool enabled;
    };
    VideoModeState mode;
    // A test pattern shows under its own code, here 10, while a stored frame has the code 25
    // whichever frame it is. Formats 3, 4 and 1 become the encodings 2, 3 and 4. Hiding the still
    // clears the code and the enable register but leaves the last format in place. In the last row
    // pattern 12 is ignored, because the active fallback flag selects the fallback's frame 3,
    // which by then follows the input.
    const Step steps[] = {
        {"a test pattern", [&] { mode.testPatternEnabled = true, mode.stillImage = TestPatternType(10); }, 10, 3, 2,
         true},
        {"a stored frame that does not exist", [&] { mode.stillImage = quint32(3); }, 25, 1, 4, true},
        {"the frame appears in HLG",
         [&] {
             auto frame = std::make_unique<FrameImageMetadata>();
             frame->format = 4;
             frame->formatFlag = false;
             database.add(FRAME_STORE_METADATA_ARRAY_ID, std::move(frame), 3);
             frameChanged();
         },
         25, 4, 3, true},
        {"the frame follows the input",
         [&] {
             edit<FrameImageMetadata>(FRAME_STORE_METADATA_ARRAY_ID, 3, [](FrameImageMetadata &frame) {
                 frame.formatFlag = true;
                 frame.nativeFlag = true;
             });
             frameChanged();
         },
         25, 1, 4, true},
        {"nothing shown", [&] { mode.testPatternEnabled = false; }, 0, 1, 4, false},
        {"the fallback frame", [&] { mode.fallbackFlag = true, mode.stillImage = TestPatternType(12); }, 25, 1, 4,
         true},
    };
    for (const Step &s : steps) {
        s.change();
        // The engine hands the committed mode state over; a frame's change reads it back.
        edit<VideoModeState>(MISC_STATE_ARRAY_ID, 0, [&](VideoModeState &committed) {
            committed.testPatternEnabled = mode.testPatternEnabled;
            committed.fallbackFlag = mode.fallbackFlag;
            committed.stillImage = mode.stillImage;
        });
        // Rows whose name starts with "the frame" have already triggered the processor through
        // frameChanged and are skipped, so the name decides which path is tested. "The fallback
        // frame" does not match this prefix and takes the normal path.
        if (std::string(s.what).rfind("the frame", 0) != 0)
            processor.onVideoModeStateChange(modeState());
        EXPECT_EQ(processor.patternCode(), s.code) << s.what;
        EXPECT_EQ(processor.stillFormat(), s.format) << s.what;
        EXPECT_EQ(patternRegister(8), s.formatEncoding) << s.what;
        EXPECT_EQ(patternRegister(7) != 0, s.enabled) << s.what;
    }
    // A missing mode state counts as nothing shown, even though the fallback flag was set in the
    // last one.
    processor.onVideoModeStateChange(nullptr);
    EXPECT_EQ(processor.patternCode(), 0u);
}

// The properties' colours reach the generator only when they change, and only with both sides.
TEST_F(VideoMonitoringTest, TestPatternPropertiesChanges)
{
    ASSERT_TRUE(initialise(nullptr));
    VideoModeState mode;
    mode.testPatternEnabled = true;
    // The custom colour has to be on show, because a changed colour can be seen in the registers
    // only through the pattern that uses it.
    mode.stillImage = TestPatternType(24); // the custom colour
    processor.onVideoModeStateChange(&mode);
    TestPatternProperties old;
    TestPatternProperties next = old;
    next.customColour = QColor::fromRgba64(0xFFFF, 0x8000, 0, 0xFFFF);
    next.format = 4;
    // Cleared after the pattern was first drawn, so that the count covers just the three calls
    // that have to be ignored: two with a missing side and one with equal sides.
    fpga.board.log().clear();
    processor.onTestPatternPropertiesChange(&old, nullptr);
    processor.onTestPatternPropertiesChange(nullptr, &next);
    processor.onTestPatternPropertiesChange(&old, &old);
    EXPECT_EQ(patternWrites(), 0u);
    processor.onTestPatternPropertiesChange(&old, &next);
    EXPECT_EQ(processor.stillFormat(), 4);
    // Colour B of the custom-colour pattern: red << 12 | green, then blue, 12 bits each.
    EXPECT_EQ(patternRegister(3), 0xFFFu << 12 | 0x800u);
}

// After the last tick the generator is off and every input's thumbnail is cleared.
TEST_F(VideoMonitoringTest, StoppingWithAPatternShown)
{
    // The HDMI input gets a state object but is not registered with the processor. Its thumbnail
    // is expected to be cleared all the same.
    auto hdmiState = std::make_unique<VideoInputState>();
    hdmiState->key = hdmiKey;
    database.add(VIDEO_INPUT_ARRAY_ID, std::move(hdmiState), 6);
    std::vector<ZentavoVideoProcessor::VideoEvent> events;
    // The sink has two callbacks, one for thumbnails and one for histograms. The second is left
    // empty here because no histogram is subscribed.
    processor.setEventSink({[&](ZentavoVideoProcessor::VideoEvent event) { events.push_back(std::move(event)); }, {}});
    ASSERT_TRUE(initialise(nullptr));
    VideoModeState mode;
    mode.testPatternEnabled = true;
    mode.stillImage = TestPatternType(10);
    processor.onVideoModeStateChange(&mode);
    ASSERT_NE(patternRegister(7), 0u);

    processor.onEngineThreadEnd();
    EXPECT_EQ(processor.patternCode(), 0u);
    EXPECT_EQ(patternRegister(7), 0u);
    // One event per input, in the order of their slots 5 and 6. A null image tells the receiver to
    // drop the thumbnail it shows.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, sdiKey);
    EXPECT_EQ(events[1].key, hdmiKey);
    for (const auto &event : events)
        EXPECT_TRUE(event.image.isNull());

    // Without a pattern the generator is left alone.
    events.clear();
    fpga.board.log().clear();
    // The thumbnails are cleared again on a second call, but with the pattern code already 0 the
    // generator gets no writes.
    processor.onEngineThreadEnd();
    EXPECT_EQ(patternWrites(), 0u);
    EXPECT_EQ(events.size(), 2u);
}

// A locked input's thumbnail arrives as an image of its own (the ring buffer's pixels are reused);
// a histogram subscription ended arrives as an empty histogram.
TEST_F(VideoMonitoringTest, ThumbnailsAndHistogramsReachTheSink)
{
    std::vector<ZentavoVideoProcessor::VideoEvent> thumbnails;
    std::vector<ZentavoVideoProcessor::HistogramEvent> histograms;
    processor.setEventSink({[&](ZentavoVideoProcessor::VideoEvent event) { thumbnails.push_back(std::move(event)); },
                            [&](ZentavoVideoProcessor::HistogramEvent event) { histograms.push_back(event); }});
    ASSERT_TRUE(initialise(nullptr));
    processor.setThumbnailScale(2);
    setSdiSignal(true, 1920, 1080);
    processor.update(); // the set-up sizes the SDI thumbnailer
    // A tick need not deliver a thumbnail, so a few are allowed. The limit turns a thumbnail that
    // never comes into a failure instead of an endless loop.
    for (int n = 0; n < 4 && thumbnails.empty(); ++n)
        processor.thumbnailTick();
    ASSERT_FALSE(thumbnails.empty());
    EXPECT_EQ(thumbnails[0].key, sdiKey);
    const QImage image = thumbnails[0].image.value<QImage>();
    const auto &thumbnailer = processor.pipeline().thumbnails().sdiThumbnailer();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), int(thumbnailer.thumbnailWidth()));
    EXPECT_EQ(image.height(), int(thumbnailer.thumbnailHeight()));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x11, 0x11, 0x11)); // what the simulated SDI thumbnailer sends

    // The only subscriber's input, set up again, is measured again from its new signal.
    processor.setHistogramEnabled(sdiKey, true);
    // Counts writes to the generator's first register only, the one that selects the input to
    // measure.
    auto generatorSelections = [this] {
        return fpga.board.log()
            .registerWrites(0, Nerin::HistogramGenerator::Offset, Nerin::HistogramGenerator::Offset + 4)
            .size();
    };
    // Losing the signal and ticking first makes the next lock a real set-up. The log is cleared
    // between the two, so the single selection counted belongs to the new 1280x720 signal.
    setSdiSignal(false);
    processor.update();
    fpga.board.log().clear();
    setSdiSignal(true, 1280, 720);
    processor.update();
    EXPECT_EQ(generatorSelections(), 1u);

    processor.setHistogramEnabled(sdiKey, false);
    // The one event is the empty one sent when the subscription ends. Enabling the histogram and
    // the ticks since then have delivered none.
    ASSERT_EQ(histograms.size(), 1u);
    EXPECT_EQ(histograms[0].key, sdiKey);
    EXPECT_FALSE(histograms[0].data);
}

// The current input's signal and the selected timing reference raise their notifications once
// per change; a reference that locks without being stable is not found.
TEST_F(VideoMonitoringTest, SourceNotifications)
{
    NotificationRecorder recorder;
    ASSERT_TRUE(initialise(nullptr));
    selectSdi();
    processor.pipeline().setTimingReference(sdiKey);
    // Throws away what the set-up raised, so the first row starts with an empty list.
    recorder.take();
    const std::string sdiText = videoInputKeyText(sdiKey).toStdString();
    struct Row
    {
        const char *what;
        bool signal, referenceLocked, referenceStable;
        std::vector<std::string> raised;
    };
    // The rows follow on from each other. In the first the reference is locked but not stable, so
    // only the video source is reported. Later the reference loses its stability while it stays
    // locked, and that alone counts as lost. When both go in one tick, the video source is
    // reported before the timing source.
    const Row rows[] = {
        {"signal, reference locked but not stable", true, true, false, {"Video Source Found " + sdiText}},
        {"the reference becomes stable", true, true, true, {"Timing Source Found " + sdiText}},
        {"nothing changes", true, true, true, {}},
        {"the reference is unstable", true, true, false, {"Timing Source Lost " + sdiText}},
        {"stable again", true, true, true, {"Timing Source Found " + sdiText}},
        {"both lost", false, false, false, {"Video Source Lost " + sdiText, "Timing Source Lost " + sdiText}},
        {"still lost", false, false, false, {}},
    };
    for (const Row &r : rows) {
        setSdiSignal(r.signal);
        setTimingSource(Nerin::TimingCoordinator::Sdi, r.referenceLocked, r.referenceStable, 60.0);
        processor.update();
        // Comparing the whole list also checks the order and that nothing was raised twice.
        EXPECT_EQ(recorder.take(), r.raised) << r.what;
    }
}

// With the fallback frame enabled and nothing shown, losing the receiver lock shows the fallback
// frame; regaining it hides it; while frozen a loss shows nothing new.
TEST_F(VideoMonitoringTest, FallbackFrameFollowsTheReceiverLock)
{
    auto fallback = std::make_unique<FallbackFrame>();
    fallback->enabled = true;
    fallback->frame = 3;
    database.add(MISC_ARRAY_ID, std::move(fallback), 16);
    ASSERT_TRUE(initialise(nullptr));
    selectSdi();
    struct Row
    {
        const char *what;
        bool signal, freeze, fallbackActive;
    };
    // The second and fifth rows are the ticks after the gate has opened, and they must not bring
    // the fallback back. In the last row the signal is lost just as in the third, but with the
    // freeze flag set the fallback stays hidden.
    const Row rows[] = {
        {"locks", true, false, false},
        {"the gate opened", true, false, false},
        {"lost", false, false, true},
        {"locks again", true, false, false},
        {"the gate opened again", true, false, false},
        {"lost while frozen", false, true, false},
    };
    for (const Row &r : rows) {
        // The flag is set before the signal goes, so the tick that sees the loss already finds the
        // picture frozen.
        if (r.freeze)
            edit<VideoModeState>(MISC_STATE_ARRAY_ID, 0, [](VideoModeState &mode) { mode.freeze = true; });
        setSdiSignal(r.signal);
        processor.update();
        EXPECT_EQ(modeState()->fallbackFlag, r.fallbackActive) << r.what;
    }
}

// The HDMI input's summary word and HDR metadata while it stays locked, and the SDI input's
// format code at its set-up; unchanged values commit nothing.
TEST_F(VideoMonitoringTest, HdmiInfoHdrMetadataAndSdiFormat)
{
    addHdmiInput();
    ASSERT_TRUE(initialise(nullptr));
    auto hdmiInputState = [] { return Archive::getObject(VIDEO_INPUT_ARRAY_ID, 6).as<VideoInputState>(); };
    // Depth code 5 starts at bit 4, which makes the word 0x50. The second word adds a 3 at bit 2
    // and becomes 0x5C; that 3 is expected as the last of the three format bytes, after the depth
    // code.
    const uint32_t rgb10Bit = 5u << 4; // colour encoding 0, depth code 5, pixel encoding 0
    const uint32_t fullRange10Bit = 3u << 2 | 5u << 4;

    setHdmiSignal(true, 3840, 2160, rgb10Bit);
    // The codes differ between signal and state: 2 on the wire is stored as HDR format 3. In the
    // next word the upper half is the maximum content light level, so 1000 is expected in the
    // state.
    hdmi->setSignal(0x20, 2); // PQ
    hdmi->setSignal(0x38, 1000u << 16 | 400);
    // The standard code starts at bit 3, above the lock bit: 0x2A << 3 is 0x150, and with the lock
    // the status reads 0x151.
    sdi->setStatus(Simulation::SdiRateAdapter::Status, 1 | 0x2A << 3); // locked, standard code 0x2A
    setMeasuredRate(Nerin::TimingCoordinator::Sdi, 50.0);
    processor.update();
    EXPECT_TRUE(hdmiInputState()->locked);
    EXPECT_EQ(hdmiInputState()->resolution, QSize(3840, 2160));
    EXPECT_EQ(hdmiInputState()->signalFormat.bytes, (std::array<quint8, 3>{{0, 5, 0}}));
    EXPECT_EQ(hdmiInputState()->hdrStatus.format, 3);
    EXPECT_EQ(hdmiInputState()->hdrStatus.maxContentLightLevel, 1000);
    EXPECT_EQ(inputState()->formatCode, 0x2A);
    // The tick after the set-up still commits because the gates are now open. Doing it here lets
    // the first step expect an idle tick.
    processor.update(); // the gates opened

    struct Step
    {
        const char *what;
        std::function<void()> change;
        bool committed;
        std::function<bool(const VideoInputState &)> holds;
    };
    // Each change is made while the input stays locked, so the state has to follow without a new
    // set-up. The InfoFrame step keeps the lock bit in the status word next to bit 31, or it would
    // count as a loss. Bit 31 stays set for the final step, and an unchanged status must not
    // commit a second time.
    const Step steps[] = {
        {"idle", [] {}, false, [](const VideoInputState &) { return true; }},
        {"a new colour format", [&] { hdmi->setSignal(Simulation::HdmiGatedInput::Gate, fullRange10Bit); }, true,
         [](const VideoInputState &s) { return s.signalFormat.bytes[2] == 3; }},
        {"new light levels", [&] { hdmi->setSignal(0x38, 4000u << 16 | 400); }, true,
         [](const VideoInputState &s) { return s.hdrStatus.maxContentLightLevel == 4000; }},
        {"an InfoFrame change", [&] { hdmi->setSignal(Simulation::HdmiGatedInput::Status, 2 | 1u << 31); }, true,
         [](const VideoInputState &s) { return s.signalFormat.valid; }},
        {"idle after the change", [] {}, false, [](const VideoInputState &s) { return s.signalFormat.valid; }},
    };
    for (const Step &s : steps) {
        s.change();
        const VideoInputState *before = hdmiInputState();
        processor.update();
        EXPECT_EQ(hdmiInputState() != before, s.committed) << s.what;
        EXPECT_TRUE(s.holds(*hdmiInputState())) << s.what;
    }
    setHdmiSignal(false);
    processor.update();
    EXPECT_FALSE(hdmiInputState()->signalFormat.valid) << "losing the lock ends the InfoFrame change";
}

// A locked HDMI source whose lines change length is marked unstable until one length holds for
// the engine's count of polls; a loss clears the mark at once.
TEST_F(VideoMonitoringTest, HdmiLineLengthMarksTheTimingUnstable)
{
    addHdmiInput();
    ASSERT_TRUE(initialise(nullptr));
    auto unstable = [] { return Archive::getObject(VIDEO_INPUT_ARRAY_ID, 6).as<VideoInputState>()->timingUnstable; };
    // Changes only the full line length in the upper half and leaves the active width at 1920, so
    // the resolution stays the same and cannot be what triggers the mark.
    auto setTotalWidth = [&](uint32_t total) {
        hdmi->setSignal(Simulation::HdmiGatedInput::Widths, 1920u | total << 16);
    };
    setHdmiSignal(true);
    processor.update(); // locked: the set-up
    processor.update(); // the gate opened
    EXPECT_EQ(Archive::getObject(VIDEO_INPUT_ARRAY_ID, 6).as<VideoInputState>()->totalSize, QSize(2200, 1125));
    EXPECT_FALSE(unstable());

    struct Step
    {
        const char *what;
        uint32_t totalWidth;
        uint32_t polls;
        bool unstable;
    };
    const uint32_t settle = ZentavoVideoProcessor::StableTimingPolls;
    // One poll with another length is enough to set the mark. Going back to 2200 is a change as
    // well and starts the count anew: StableTimingPolls - 1 further polls at 2200 leave the mark
    // on, and one more clears it. The last step, 2196, sets it again for the loss that follows.
    const Step steps[] = {
        {"one length", 2200, 30, false}, {"a longer line", 2204, 1, true},
        {"back again", 2200, 1, true},   {"one poll short of settling", 2200, settle - 1, true},
        {"settled", 2200, 1, false},     {"another change", 2196, 1, true},
    };
    for (const Step &step : steps) {
        setTotalWidth(step.totalWidth);
        for (uint32_t i = 0; i < step.polls; ++i)
            processor.update();
        EXPECT_EQ(unstable(), step.unstable) << step.what;
    }
    setHdmiSignal(false);
    processor.update();
    EXPECT_FALSE(unstable()) << "a loss clears the mark";
    setHdmiSignal(true);
    // Replaces the 2200 that setHdmiSignal has just written before any tick sees it. The new lock
    // therefore starts with 2210, and a length remembered from before the loss would show up as a
    // change and set the mark.
    setTotalWidth(2210);
    processor.update();
    processor.update();
    processor.update();
    EXPECT_FALSE(unstable()) << "a new lock starts from its own length";
}

// A new measured output rate reaches the timing state and redraws the test pattern even when
// none is shown.
TEST_F(VideoMonitoringTest, ReferenceRateRedrawsTheTestPattern)
{
    ASSERT_TRUE(initialise(nullptr));
    // One tick before the table, so that first-time updates do not count as changes in its rows.
    processor.update();
    auto timingState = [] { return Archive::getObject(MISC_STATE_ARRAY_ID, 4).as<VideoTimingState>(); };
    struct Row
    {
        const char *what;
        uint32_t rateWord; // 16.16
        bool changed;
    };
    // The word has 16 fraction bits: 50 << 16 is 50.0, and 59 << 16 with 0x8000 added is 59.5. The
    // repeated 50 Hz must neither commit the timing state nor write to the pattern generator.
    const Row rows[] = {
        {"50 Hz", 50u << 16, true},
        {"unchanged", 50u << 16, false},
        {"59.5 Hz", 59u << 16 | 0x8000, true},
    };
    for (const Row &r : rows) {
        fpga.board.stickBits(0, Nerin::TimingCoordinator::Offset + 4 * 34, ~0u, r.rateWord); // measured
        const VideoTimingState *before = timingState();
        fpga.board.log().clear();
        processor.update();
        EXPECT_EQ(timingState() != before, r.changed) << r.what;
        EXPECT_DOUBLE_EQ(timingState()->outputFrameRate, r.rateWord / 65536.0) << r.what;
        EXPECT_EQ(patternWrites() > 0, r.changed) << r.what;
    }
}

// The live preset's colour-space targets are mirrored into the input states once.
TEST_F(VideoMonitoringTest, ColourSpaceTargetsReachTheInputStates)
{
    ASSERT_TRUE(initialise(nullptr));
    processor.update();
    Spectrel::InputTargets target;
    target.setGamut(Spectrel::RgbTargets::Rec709);
    Preset preset;
    preset.spectrelPreset = std::make_unique<SpectrelPreset>();
    preset.spectrelPreset->setInput(sdiKey, target);
    processor.applyPreset(preset);
    // Applying the preset does not touch the input state by itself. The targets arrive with the
    // next tick, and the tick after that must find them equal and commit nothing.
    ASSERT_FALSE(inputState()->inputTargets == target);
    processor.update();
    EXPECT_TRUE(inputState()->inputTargets == target);
    const VideoInputState *before = inputState();
    processor.update();
    EXPECT_EQ(inputState(), before);
}

// The application changes the thumbnail scale while the engine thread takes thumbnails: each
// thumbnail delivered is whole at one of the two sizes (also under ThreadSanitizer).
TEST_F(VideoMonitoringTest, ThumbnailScaleBesideTheEngineThread)
{
    // The sink runs on the engine thread here, so its counters are atomic. Failures are counted
    // there and checked after the join.
    std::atomic<int> delivered{0};
    std::atomic<int> odd{0};
    processor.setEventSink({[&](ZentavoVideoProcessor::VideoEvent event) {
                                const QImage image = event.image.value<QImage>();
                                // For a 1920x1080 signal these are the two scales: 96x54 is a
                                // twentieth of each side and 192x108 a tenth. A null image has
                                // neither size and counts as odd too.
                                if (image.size() != QSize(96, 54) && image.size() != QSize(192, 108))
                                    ++odd;
                                ++delivered;
                            },
                            {}});
    ASSERT_TRUE(initialise(nullptr));
    setSdiSignal(true, 1920, 1080);
    // The set-up tick runs before the second thread starts, so from then on only the scale changes
    // beside the thumbnail ticks.
    processor.update();
    std::atomic<bool> done{false};
    std::thread engine([&] {
        for (int n = 0; n < 400; ++n)
            processor.thumbnailTick();
        done = true;
    });
    // 3 - level switches between 1 and 2, so the scale keeps changing for as long as the engine
    // thread takes thumbnails.
    for (int level = 1; !done; level = 3 - level)
        processor.setThumbnailScale(level);
    engine.join();
    EXPECT_GT(delivered, 0);
    EXPECT_EQ(odd, 0);
}

// A shown test pattern is drawn again at a new active-area size; a move of the area only moves
// the rectangle the pattern was drawn at.
TEST_F(VideoMonitoringTest, ActiveAreaRedrawsTheTestPattern)
{
    ASSERT_TRUE(initialise(nullptr));
    setSdiSignal(true);
    processor.update();
    VideoModeState mode;
    mode.testPatternEnabled = true;
    mode.stillImage = TestPatternType(10);
    processor.onVideoModeStateChange(&mode);

    Preset preset;
    preset.videoInput = sdiKey;
    auto settings = std::make_unique<VideoInputPreset>(sdiKey);
    settings->window = {0, 0, 1920, 1080};
    preset.videoInputPresets[sdiKey] = std::move(settings);
    preset.activeAreaPreset = std::make_unique<ActiveAreaPreset>();
    preset.activeAreaPreset->modeByte = Hardware::InputPlacement::OneToOne;
    struct Step
    {
        const char *what;
        QRect area;
        bool flag;
        bool redrawn;
        QRect patternRect;
    };
    // Whether the pattern is drawn again depends on the size alone. The move from (0, 0) to (100,
    // 50) keeps 640x360, so no register is written, yet patternRect must follow. Switching the
    // area off counts as a change of size and leaves an empty rectangle.
    const Step steps[] = {
        {"an area", QRect(0, 0, 640, 360), true, true, QRect(0, 0, 640, 360)},
        {"moved", QRect(100, 50, 640, 360), true, false, QRect(100, 50, 640, 360)},
        {"resized", QRect(100, 50, 800, 600), true, true, QRect(100, 50, 800, 600)},
        {"switched off", QRect(100, 50, 800, 600), false, true, QRect()},
    };
    for (const Step &s : steps) {
        preset.activeAreaPreset->area = s.area;
        preset.activeAreaPreset->flag = s.flag;
        fpga.board.log().clear();
        processor.applyPreset(preset);
        EXPECT_EQ(patternWrites() > 0, s.redrawn) << s.what;
        EXPECT_EQ(processor.patternRect(), s.patternRect) << s.what;
        if (s.redrawn && s.flag) {
            // Width and height share one register, 16 bits each: 640x360 reads 0x02800168. A step
            // without an area has no size of its own to compare, so it is left out.
            EXPECT_EQ(patternRegister(1), uint32_t(s.area.width()) << 16 | uint32_t(s.area.height())) << s.what;
        }
    }
    // Without a pattern a new size draws nothing.
    mode.testPatternEnabled = false;
    processor.onVideoModeStateChange(&mode);
    preset.activeAreaPreset->area = QRect(0, 0, 320, 240);
    preset.activeAreaPreset->flag = true;
    fpga.board.log().clear();
    processor.applyPreset(preset);
    EXPECT_EQ(patternWrites(), 0u);
    // The rectangle is kept up to date even while no pattern is shown and nothing is written.
    EXPECT_EQ(processor.patternRect(), QRect(0, 0, 320, 240));
}
