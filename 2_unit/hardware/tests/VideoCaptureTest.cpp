// The preview, thumbnail and histogram captures and the 3D LUT upload on the simulated board: the
// pushes that the simulated raster reader, thumbnail selector and histogram generator send, of the
// right size, of 0 bytes and of a wrong size, and the LUT as it lands in the FPGA's DMA space.

#include "SimulatedFpga.h"
#include "hardware/HdmiGatedVideoInput.h"
#include "hardware/HistogramCapture.h"
#include "hardware/HistogramData.h"
#include "hardware/Lut3dUpload.h"
#include "hardware/SdiMultiRateAdapter.h"
#include "hardware/ThumbnailCapture.h"
#include "hardware/VideoPreview.h"
#include "hardware_simulation/blocks/HdmiGatedInput.h"
#include "hardware_simulation/blocks/HistogramBlocks.h"
#include "hardware_simulation/blocks/Lut3dDecoder.h"
#include "hardware_simulation/blocks/RasterReaderBlock.h"
#include "hardware_simulation/blocks/SdiRateAdapter.h"
#include "hardware_simulation/blocks/ThumbnailSelectBlock.h"
#include "zentavo_objects/ColourCurveCorrector.h"
#include "zentavo_objects/ColourCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using namespace Hardware;
using HardwareTest::SimulatedFpga;

namespace {

const VideoInputKey sdiKey{VideoInputKey::Sdi, 0};
const VideoInputKey hdmiKey{VideoInputKey::Hdmi, 0};
const VideoInputKey noKey{VideoInputKey::Internal, 255};

std::string keyText(const VideoInputKey &key)
{
    return std::to_string(key.kind) + "/" + std::to_string(key.index);
}

// Pictures delivered to a preview callback, waited for from the test's thread.
class Pictures
{
public:
    VideoPreview::Callback callback(const std::string &name)
    {
        return [this, name](uint16_t upper, uint16_t lower, const uint8_t *pixels) {
            std::lock_guard<std::mutex> lock(m_lock);
            uint32_t first = 0;
            if (pixels)
                std::memcpy(&first, pixels, 4);
            m_seen.push_back(name + " " + std::to_string(upper) + "x" + std::to_string(lower) + " " +
                             std::to_string(first >> 24));
            m_changed.notify_all();
        };
    }
    bool waitFor(size_t count, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_seen.size() >= count; });
    }
    std::vector<std::string> seen()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_seen;
};

} // namespace

class VideoCaptureTest : public ::testing::Test
{
protected:
    template<typename T> std::shared_ptr<T> block(uint64_t offset) { return fpga.board.blockAt<T>(0, offset); }

    void setHdmiLocked(bool locked, uint16_t width = 1920, uint16_t height = 1080)
    {
        auto hdmi = block<Simulation::HdmiGatedInput>(Simulation::HdmiGatedInput::Offset);
        hdmi->setSignal(Simulation::HdmiGatedInput::Widths, uint32_t(width) | uint32_t(width + 280) << 16);
        hdmi->setSignal(0x04, height);
        hdmi->setSignal(Simulation::HdmiGatedInput::Status, locked ? 2 : 0);
    }
    void setSdiLocked(bool locked, uint16_t width = 1920, uint16_t height = 1080)
    {
        auto sdi = block<Simulation::SdiRateAdapter>(Simulation::SdiRateAdapter::Offset);
        sdi->setMeasurement(0, width);
        sdi->setMeasurement(1, height);
        sdi->setStatus(Simulation::SdiRateAdapter::Status, locked ? 1 : 0);
    }
    void openInputs()
    {
        ASSERT_TRUE(hdmiInput.open(0, Nerin::HdmiGatedVideoInput::Offset, Nerin::HdmiGatedVideoInput::Bytes));
        ASSERT_TRUE(sdiInput.open(0, Nerin::SdiMultiRateAdapter::Offset, Nerin::SdiMultiRateAdapter::Bytes));
    }
    void captureMessages() { ::testing::internal::CaptureStderr(); }
    std::string messages() { return ::testing::internal::GetCapturedStderr(); }

    SimulatedFpga fpga;
    Nerin::HdmiGatedVideoInput hdmiInput;
    Nerin::SdiMultiRateAdapter sdiInput;
};

// ----- HistogramData

TEST(HistogramDataTest, CopiesOnlyABufferOfItsOwnSize)
{
    std::vector<uint8_t> buffer(HistogramData::Size + 1);
    for (size_t n = 0; n < buffer.size(); ++n)
        buffer[n] = uint8_t(n * 7 + 1);
    const HistogramDataPtr data = HistogramData::fromBuffer(buffer.data(), HistogramData::Size);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::memcmp(data->bins(), buffer.data(), HistogramData::BinBytes), 0);
    EXPECT_EQ(std::memcmp(data->trailer(), buffer.data() + 4096, HistogramData::TrailerBytes), 0);

    for (size_t size : {size_t(0), size_t(1), HistogramData::Size - 1, HistogramData::Size + 1, size_t(8192)}) {
        const HistogramDataPtr zero = HistogramData::fromBuffer(buffer.data(), size);
        ASSERT_TRUE(zero) << size;
        EXPECT_EQ(std::count(zero->bytes.begin(), zero->bytes.end(), 0), long(HistogramData::Size)) << size;
    }
    const HistogramDataPtr none = HistogramData::fromBuffer(nullptr, HistogramData::Size);
    EXPECT_EQ(std::count(none->bytes.begin(), none->bytes.end(), 0), long(HistogramData::Size));
}

// ----- Preview

TEST_F(VideoCaptureTest, PreviewAnswersTheLatestRequestAndRunsContinuously)
{
    auto raster = block<Simulation::RasterReaderBlock>(Simulation::RasterReaderBlock::Offset);
    VideoPreview preview;
    Pictures pictures;
    // Two requests before the thread runs: only the latest is answered.
    preview.requestFrame(pictures.callback("first"));
    preview.requestFrame(pictures.callback("second"));
    ASSERT_TRUE(preview.start(pictures.callback("continuous")));
    ASSERT_TRUE(pictures.waitFor(1));
    EXPECT_EQ(pictures.seen(), std::vector<std::string>{"second 64x36 0"});

    // Continuous pictures, spaced by at least 66 ms; a request meanwhile is met by the next one.
    const auto start = std::chrono::steady_clock::now();
    preview.setContinuous(true);
    ASSERT_TRUE(pictures.waitFor(3));
    preview.requestFrame(pictures.callback("request"));
    ASSERT_TRUE(pictures.waitFor(6));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    preview.setContinuous(false);
    preview.stop();
    EXPECT_FALSE(preview.isRunning());
    const std::vector<std::string> seen = pictures.seen();
    EXPECT_EQ(seen[1], "continuous 64x36 1");
    EXPECT_EQ(seen[2], "continuous 64x36 2");
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const std::string &text) { return text.rfind("request 64x36 ", 0) == 0; }),
              1);
    // Four spacings at least between the first continuous picture and the sixth delivery.
    EXPECT_GE(elapsed, std::chrono::milliseconds(3 * VideoPreview::MinSpacingMs));
    EXPECT_EQ(raster->triggersLost(), 0);

    // Started again, the handles stay open and pictures flow once more.
    ASSERT_TRUE(preview.start(nullptr));
    Pictures again;
    preview.requestFrame(again.callback("again"));
    ASSERT_TRUE(again.waitFor(1));
    preview.stop();
}

TEST_F(VideoCaptureTest, PreviewDropsEmptyAndOversizedPictures)
{
    auto raster = block<Simulation::RasterReaderBlock>(Simulation::RasterReaderBlock::Offset);
    VideoPreview preview;
    Pictures pictures;
    ASSERT_TRUE(preview.start(nullptr));

    struct Case
    {
        const char *what;
        std::optional<uint32_t> reportedBytes; // none: the bytes sent
        std::optional<uint32_t> header;
        const char *message;
    };
    const Case cases[] = {
        {"0 bytes", 0, std::nullopt, "VideoPreview: Got 0 bytes\n"},
        // A header that promises 64 x 37 pixels behind 64 x 36 of them.
        {"header too large", std::nullopt, 64u << 16 | 37,
         "VideoPreview: Picture of 64x37 does not fit the 9220 bytes received\n"},
        // A push that ends short of the pixels its header announces.
        {"short push", 9000, std::nullopt, "VideoPreview: Picture of 64x36 does not fit the 9000 bytes received\n"},
    };
    // An unanswered request is fetched again every 66 ms: each bad picture stays bad for the whole
    // case, so that a fetch again drops it the same way, and the case waits for three pushes, the
    // last one started only after the transfer before it was handled and logged.
    std::string before;
    for (const Case &c : cases) {
        raster->setPicture(64, 36, c.header);
        raster->setReportedBytes(c.reportedBytes.value_or(0), c.reportedBytes ? 1000 : 0);
        const int sent = raster->pushesSent();
        captureMessages();
        preview.requestFrame(pictures.callback(c.what));
        for (int wait = 0; wait < 5000 && raster->pushesSent() < sent + 3; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // A fetch of the case before may still end in this one's capture.
        std::vector<std::string> lines;
        std::istringstream text(messages());
        for (std::string line; std::getline(text, line);)
            lines.push_back(line + "\n");
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.message), lines.end()) << c.what;
        for (const std::string &line : lines)
            EXPECT_TRUE(line == c.message || line == before) << c.what << ": " << line;
        before = c.message;
    }
    // The requests left unanswered go to the next good picture, the latest one only.
    raster->setPicture(16, 8);
    raster->setReportedBytes(0, 0);
    ASSERT_TRUE(pictures.waitFor(1));
    preview.stop();
    // The picture delivered is the last one the raster sent: its number is in its first pixel.
    EXPECT_EQ(pictures.seen(),
              std::vector<std::string>{"short push 16x8 " + std::to_string((raster->pictures() - 1) & 0xFF)});
}

TEST_F(VideoCaptureTest, PreviewFirstStartFailureIsFinal)
{
    // The push ring's first mmap fails.
    fpga.shim.failMapNumber = 1;
    VideoPreview preview;
    captureMessages();
    EXPECT_FALSE(preview.start(nullptr));
    EXPECT_NE(messages().find("VideoPreview: Failed to init async push handle\n"), std::string::npos);
    EXPECT_FALSE(preview.start(nullptr));
    EXPECT_FALSE(preview.isRunning());
}

// ----- Thumbnails

TEST_F(VideoCaptureTest, ThumbnailsAlternateBetweenUsableInputs)
{
    openInputs();
    auto select = block<Simulation::ThumbnailSelectBlock>(Simulation::ThumbnailSelectBlock::Offset);
    std::vector<std::string> seen;
    ThumbnailCapture capture;
    EXPECT_FALSE(capture.open(nullptr, &hdmiInput, &sdiInput));
    ASSERT_TRUE(capture.open(
        [&](const VideoInputKey &key, const uint8_t *pixels, uint32_t width, uint32_t height, uint32_t bytes) {
            seen.push_back(keyText(key) + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
                           std::to_string(bytes) + " " + std::to_string(pixels[bytes - 1]));
        },
        &hdmiInput, &sdiInput));
    setHdmiLocked(true, 1920, 1080);
    setSdiLocked(true, 1280, 720);
    capture.configureInput(VideoInputKey::Hdmi);
    capture.configureInput(VideoInputKey::Sdi);

    // Nothing usable: idle.
    setHdmiLocked(false);
    setSdiLocked(false);
    capture.tick();
    EXPECT_EQ(select->pushesSent(), 0);

    // Only SDI: every thumbnail is SDI's.
    setSdiLocked(true, 1280, 720);
    for (int tick = 0; tick < 3; ++tick)
        capture.tick();
    EXPECT_EQ(seen, (std::vector<std::string>{"2/0 96x54 20736 17", "2/0 96x54 20736 17"}));

    // Both: HDMI, SDI, HDMI...
    seen.clear();
    setHdmiLocked(true, 1920, 1080);
    for (int tick = 0; tick < 4; ++tick)
        capture.tick();
    // The first is the SDI thumbnail still in flight.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"2/0 96x54 20736 17", "6/0 96x54 20736 16", "2/0 96x54 20736 17",
                                        "6/0 96x54 20736 16"}));

    // A thumbnail of a wrong size, or of 0 bytes, is dropped.
    seen.clear();
    select->setReportedBytes(20735);
    capture.tick();
    select->setReportedBytes(0);
    capture.tick();
    capture.tick();
    EXPECT_EQ(seen.size(), 1u);
}

// ----- Histograms

class HistogramCaptureTest : public VideoCaptureTest
{
protected:
    void SetUp() override
    {
        openInputs();
        ASSERT_TRUE(capture.open(
            [this](const VideoInputKey &key, const HistogramDataPtr &data) {
                seen.push_back(keyText(key) + (data ? " " + std::to_string(data->trailer()[0]) : " none"));
            },
            &hdmiInput, &sdiInput));
        arm = block<Simulation::HistogramArmBlock>(Simulation::HistogramArmBlock::Offset);
    }
    std::vector<std::string> ticks(int count)
    {
        seen.clear();
        for (int tick = 0; tick < count; ++tick)
            capture.tick();
        return seen;
    }

    ManualWaitClock clock;
    HistogramCapture capture{clock};
    std::shared_ptr<Simulation::HistogramArmBlock> arm;
    std::vector<std::string> seen;
};

TEST_F(HistogramCaptureTest, SubscribersAreMeasuredInTurn)
{
    setHdmiLocked(true);
    setSdiLocked(true);
    // The generator takes a few reads to show each new selection.
    block<Simulation::HistogramGeneratorBlock>(Simulation::HistogramGeneratorBlock::Offset)->setSelectionReads(5);
    capture.setSubscribed(sdiKey, true);
    capture.setSubscribed(hdmiKey, true);
    capture.setSubscribed(hdmiKey, true); // held once
    // Key order: SDI (kind 2) before HDMI (kind 6); each tick collects one and arms the next.
    EXPECT_EQ(ticks(5), (std::vector<std::string>{"2/0 1", "6/0 0", "2/0 1", "6/0 0"}));

    // Unsubscribing the current input gives it an empty pointer; the next advance takes the first
    // remaining subscriber, which is then measured on every tick.
    const VideoInputKey current = capture.currentKey();
    capture.setSubscribed(current, false);
    EXPECT_EQ(seen.back(), keyText(current) + " none");
    const std::vector<std::string> after = ticks(3);
    const std::string other = keyText(current == sdiKey ? hdmiKey : sdiKey);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after.back().substr(0, 3), other);

    // Nobody left: the current key becomes none, which reports kind 0 empty, and nothing is armed.
    capture.setSubscribed(current == sdiKey ? hdmiKey : sdiKey, false);
    ticks(1);
    const int sent = arm->pushesSent();
    EXPECT_EQ(ticks(3), std::vector<std::string>{});
    EXPECT_EQ(arm->pushesSent(), sent);
    EXPECT_EQ(capture.currentKey(), noKey);
}

TEST_F(HistogramCaptureTest, UnusableInputAndWrongSizes)
{
    setSdiLocked(false);
    capture.setSubscribed(sdiKey, true);
    EXPECT_EQ(ticks(3), std::vector<std::string>{"2/0 none"});
    EXPECT_EQ(arm->pushesSent(), 0);

    // The input gains its signal: the input-change call selects it again.
    setSdiLocked(true);
    capture.inputChanged(sdiKey);
    EXPECT_EQ(ticks(3), (std::vector<std::string>{"2/0 1", "2/0 1"}));

    // A push of a wrong size, and one of 0 bytes, are dropped and the next is armed. Each tick
    // collects what the previous one armed.
    arm->setReportedBytes(4111);
    EXPECT_EQ(ticks(2), std::vector<std::string>{"2/0 1"});
    arm->setReportedBytes(0);
    EXPECT_EQ(ticks(2), std::vector<std::string>{"2/0 1"});
    EXPECT_EQ(ticks(2), (std::vector<std::string>{"2/0 1", "2/0 1"}));
}

TEST_F(HistogramCaptureTest, ASelectionThatNeverShowsIsBoundedAndReported)
{
    setHdmiLocked(true);
    // The generator keeps reporting input 1 (SDI) whatever is selected.
    fpga.board.stickBits(0, Simulation::HistogramGeneratorBlock::Offset, ~0u, 1);
    capture.setSubscribed(hdmiKey, true);
    captureMessages();
    // The test's clock does not move during the wait: the capture gives up after its reads.
    fpga.board.log().setRecordReads(true);
    EXPECT_EQ(ticks(1), std::vector<std::string>{"6/0 none"});
    fpga.board.log().setRecordReads(false);
    const std::string text = messages();
    EXPECT_NE(text.find("HistogramCapture: the generator still measures input 1, not 0, after 0 ms and 64 reads"),
              std::string::npos)
        << text;
    int selectionReads = 0;
    for (const Simulation::BoardEvent &event : fpga.board.log().events())
        selectionReads += event.kind == Simulation::BoardEvent::Kind::RegisterRead &&
            event.address == Simulation::HistogramGeneratorBlock::Offset;
    EXPECT_EQ(selectionReads, HistogramCapture::SelectMinReads);
    EXPECT_EQ(arm->pushesSent(), 0);
}

// ----- 3D LUT

namespace {

// Doubles every channel (the clamp then caps it), or inverts it.
class ScaleCorrector : public ColourCorrector
{
public:
    explicit ScaleCorrector(float factor, float offset = 0.0f) : m_factor(factor), m_offset(offset) { }
    void apply(const Rgbf &in, Rgbf &out) const override
    {
        out = {in.red * m_factor + m_offset, in.green * m_factor + m_offset, in.blue * m_factor + m_offset};
    }

private:
    float m_factor;
    float m_offset;
};

uint16_t code(double value)
{
    return uint16_t(std::lround(4095.0 * std::min(1.0, std::max(0.0, value))));
}

} // namespace

TEST_F(VideoCaptureTest, Lut3dOfAChainLandsAtItsLatticeIndices)
{
    auto decoder = fpga.board.dma().decoderAt<Simulation::Lut3dDecoder>(Simulation::Lut3dDecoder::Base);
    ASSERT_TRUE(decoder);
    Lut3dUpload lut;
    EXPECT_FALSE(lut.uploadLut3d({})); // no buffer yet
    ASSERT_TRUE(lut.allocateLut3dBuffer());
    EXPECT_EQ(lut.buffer().size(), 40960u);

    // Identity: round(4095 x i / 16); 2048 at 8 (half rounds up), 4095 at 16.
    ASSERT_TRUE(lut.uploadLut3d({}));
    EXPECT_EQ(decoder->transfers(), 1);
    EXPECT_EQ(decoder->lastTransferBytes(), 40960u);
    EXPECT_EQ(decoder->malformedEntries(), 0);
    EXPECT_EQ(decoder->entry(8, 8, 8), (Simulation::Lut3dDecoder::Colour{2048, 2048, 2048}));
    EXPECT_EQ(decoder->entry(16, 16, 16), (Simulation::Lut3dDecoder::Colour{4095, 4095, 4095}));
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b)
                ASSERT_EQ(decoder->entry(r, g, b),
                          (Simulation::Lut3dDecoder::Colour{code(r / 16.0), code(g / 16.0), code(b / 16.0)}))
                    << r << " " << g << " " << b;

    // A chain: doubled, an empty place, inverted (1 - x), then the colour curves stage with its
    // identity curves, which clamps to [0, 1]: max(0, 1 - 2x). Within one code value, as float
    // steps may round a half either way.
    ColourCurves curves;
    const ColourCorrectorList chain{std::make_shared<ScaleCorrector>(2.0f), nullptr,
                                    std::make_shared<ScaleCorrector>(-1.0f, 1.0f),
                                    std::make_shared<ColourCurveCorrector>(curves)};
    ASSERT_TRUE(lut.uploadLut3d(chain));
    EXPECT_EQ(decoder->transfers(), 2);
    EXPECT_EQ(decoder->malformedEntries(), 0);
    const auto near = [](uint16_t actual, double value) { return std::abs(int(actual) - int(code(value))) <= 1; };
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                const auto entry = decoder->entry(r, g, b);
                ASSERT_TRUE(near(entry.red, 1.0 - 2.0 * r / 16.0) && near(entry.green, 1.0 - 2.0 * g / 16.0) &&
                            near(entry.blue, 1.0 - 2.0 * b / 16.0))
                    << r << " " << g << " " << b << ": " << entry.red << " " << entry.green << " " << entry.blue;
            }

    // Outputs above 1 and below 0 give 4095 and 0.
    EXPECT_EQ(lut3dEntry(applyColourCorrectors({std::make_shared<ScaleCorrector>(3.0f, -1.0f)}, {0.9f, 0.1f, 0.5f})),
              uint64_t(4095) << 48 | uint64_t(0) << 32 | uint64_t(2048) << 16);

    // A refused transfer is reported.
    char point[32];
    std::snprintf(point, sizeof point, "fpga.ioctl.0x%lx", (unsigned long)NERIN_IOC_DMA_TRANSFER);
    fpga.faults.inject(point, EIO);
    captureMessages();
    EXPECT_FALSE(lut.uploadLut3d({}));
    messages();
}
