// A histogram of the SDI input as the simulated board's histogram generator sends it through push
// slot 1, collected by the histogram capture and drawn. Its bins are far above the largest counts
// its trailer holds (luma 1, the colours 0): linear luma bars fill the picture and stay inside
// it; the logarithmic scale and the colour views draw nothing.
#include "vortan_widgets/HistogramWidget.h"

#include "SimulatedFpga.h"
#include "hardware/HdmiGatedVideoInput.h"
#include "hardware/HistogramCapture.h"
#include "hardware/SdiMultiRateAdapter.h"
#include "hardware_simulation/blocks/SdiRateAdapter.h"
#include "os/threads/WaitClock.h"
#include "testing/Grabs.h"

#include <gtest/gtest.h>

TEST(HistogramFromBoardTest, TheSimulatedSdiHistogramIsDrawn)
{
    HardwareTest::SimulatedFpga fpga;
    auto sdi = fpga.board.blockAt<Simulation::SdiRateAdapter>(0, Simulation::SdiRateAdapter::Offset);
    sdi->setMeasurement(0, 1920);
    sdi->setMeasurement(1, 1080);
    sdi->setStatus(Simulation::SdiRateAdapter::Status, 1);
    Nerin::HdmiGatedVideoInput hdmiInput;
    Nerin::SdiMultiRateAdapter sdiInput;
    ASSERT_TRUE(hdmiInput.open(0, Nerin::HdmiGatedVideoInput::Offset, Nerin::HdmiGatedVideoInput::Bytes));
    ASSERT_TRUE(sdiInput.open(0, Nerin::SdiMultiRateAdapter::Offset, Nerin::SdiMultiRateAdapter::Bytes));

    ManualWaitClock clock;
    Hardware::HistogramCapture capture(clock);
    HistogramDataPtr received;
    ASSERT_TRUE(capture.open([&](const VideoInputKey &, const HistogramDataPtr &data) { received = data; }, &hdmiInput,
                             &sdiInput));
    capture.setSubscribed(VideoInputKey{VideoInputKey::Sdi, 0}, true);
    for (int tick = 0; tick < 4 && !received; ++tick)
        capture.tick();
    ASSERT_TRUE(received);
    ASSERT_EQ(received->bytes.size(), 4112u);

    HistogramWidget widget;
    widget.resize(512, widget.sizeHint().height());
    widget.show();
    widget.setHistogram(received);
    const QRect all = widget.rect();
    EXPECT_TRUE(Grabs::regionIs(Grabs::image(widget.grab()), all, Qt::black, QStringLiteral("board_histogram_log")));
    widget.setScale(HistogramWidget::Linear);
    EXPECT_TRUE(Grabs::regionIs(Grabs::image(widget.grab()), all, Qt::white, QStringLiteral("board_histogram_linear")));
    for (int mode : {HistogramWidget::Red, HistogramWidget::RgbParade, HistogramWidget::RgbOverlaid}) {
        widget.setViewMode(mode);
        EXPECT_TRUE(
            Grabs::regionIs(Grabs::image(widget.grab()), all, Qt::black, QStringLiteral("board_histogram_colour")))
            << mode;
    }
}
