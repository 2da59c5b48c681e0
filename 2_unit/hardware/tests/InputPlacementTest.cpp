// Input placement: the effective crop and destination for a measured input size, as a table of
// settings and results, and when update recomputes.

#include "hardware/InputPlacement.h"

#include <gtest/gtest.h>

#include <ostream>

using Hardware::CanvasRect;
using Hardware::InputPlacement;

namespace Hardware {
std::ostream &operator<<(std::ostream &out, const CanvasRect &rect)
{
    return out << "(" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << ")";
}
} // namespace Hardware

TEST(InputPlacementTest, EffectiveRectangles)
{
    struct Case
    {
        const char *what;
        bool enabled;
        uint32_t mode;
        CanvasRect destination;
        Hardware::CropRect crop;
        uint16_t width, height; // the input
        bool valid;
        CanvasRect crop2; // the effective crop
        CanvasRect destination2;
    };
    const Case cases[] = {
        {"disabled small input", false, 3, {}, {}, 20, 10, true, {0, 0, 32, 32}, {0, 0, 32, 32}},
        {"disabled", false, 1, {5, 5, 100, 100}, {}, 1920, 1080, true, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {"x at the canvas edge", true, 3, {4096, 0, 100, 100}, {}, 1920, 1080, false, {}, {}},
        // 99 of the 100 columns are cut (1,900 source pixels): the crop is held at 32.
        {"x at 4095", true, 3, {4095, 0, 100, 100}, {}, 1920, 1080, true, {0, 0, 32, 1080}, {4095, 0, 32, 100}},
        {"left of the canvas", true, 3, {-100, 0, 100, 100}, {}, 1920, 1080, false, {}, {}},
        {"fit wide into square",
         true,
         1,
         {0, 0, 1000, 1000},
         {},
         1920,
         1080,
         true,
         {0, 0, 1920, 1080},
         {0, 219, 1000, 562}},
        {"fit tall into wide",
         true,
         1,
         {0, 0, 1920, 1080},
         {},
         1080,
         1920,
         true,
         {0, 0, 1080, 1920},
         {656, 0, 607, 1080}},
        {"fill wide into square",
         true,
         2,
         {0, 0, 1000, 1000},
         {},
         1920,
         1080,
         true,
         {420, 0, 1080, 1080},
         {0, 0, 1000, 1000}},
        {"fill tall into wide",
         true,
         2,
         {0, 0, 1920, 1080},
         {},
         1080,
         1920,
         true,
         {0, 656, 1080, 607},
         {0, 0, 1920, 1080}},
        {"stretch cut on the left",
         true,
         3,
         {-100, 0, 1000, 500},
         {},
         1920,
         1080,
         true,
         {192, 0, 1728, 1080},
         {0, 0, 900, 500}},
        {"stretch cut on the right",
         true,
         3,
         {3000, 0, 2000, 1000},
         {},
         4000,
         1000,
         true,
         {0, 0, 2192, 1000},
         {3000, 0, 1096, 1000}},
        {"stretch cut at the top",
         true,
         3,
         {0, -540, 1920, 1080},
         {},
         1920,
         1080,
         true,
         {0, 540, 1920, 540},
         {0, 0, 1920, 540}},
        {"one to one", true, 0, {100, 100, 1280, 720}, {}, 1920, 1080, true, {0, 0, 1280, 720}, {100, 100, 1280, 720}},
        {"one to one cut on the left",
         true,
         0,
         {-100, 0, 1920, 1080},
         {},
         1920,
         1080,
         true,
         {100, 0, 1820, 1080},
         {0, 0, 1820, 1080}},
        {"narrow crop held at 32",
         true,
         3,
         {0, 0, 1920, 1080},
         {0, 0, 10, 0},
         1920,
         1080,
         true,
         {0, 0, 32, 1080},
         {0, 0, 1920, 1080}},
        {"narrow crop at the right edge",
         true,
         3,
         {0, 0, 1920, 1080},
         {1900, 0, 10, 0},
         1920,
         1080,
         true,
         {1888, 0, 32, 1080},
         {0, 0, 1920, 1080}},
        {"crop beyond the input",
         true,
         3,
         {0, 0, 1920, 1080},
         {100, 50, 3000, 3000},
         1920,
         1080,
         true,
         {100, 50, 1820, 1030},
         {0, 0, 1920, 1080}},
        {"input too small", true, 3, {0, 0, 1920, 1080}, {}, 20, 1080, false, {}, {}},
        {"flat destination held at 32",
         true,
         3,
         {0, 0, 1920, 10},
         {},
         1920,
         1080,
         true,
         {0, 0, 1920, 1080},
         {0, 0, 1920, 32}},
        {"a source taller than the canvas",
         true,
         3,
         {0, 0, 4096, 4096},
         {},
         4096,
         8000,
         true,
         {0, 0, 4096, 4096},
         {0, 0, 4096, 4096}},
    };
    for (const Case &c : cases) {
        InputPlacement placement;
        placement.setEnabled(c.enabled);
        placement.setScalingMode(c.mode);
        placement.setDestination(c.destination.x, c.destination.y, c.destination.width, c.destination.height);
        placement.setCrop(c.crop.x, c.crop.y, c.crop.width, c.crop.height);
        placement.update(c.width, c.height);
        EXPECT_EQ(bool(placement.valid), c.valid) << c.what;
        if (!c.valid || !placement.valid)
            continue;
        EXPECT_EQ(placement.effectiveCropRect(), c.crop2) << c.what;
        EXPECT_EQ(placement.effectiveDestinationRect(), c.destination2) << c.what;
    }
}

TEST(InputPlacementTest, UpdateRecomputesOnlyWhenSomethingChanged)
{
    InputPlacement placement;
    placement.setEnabled(true);
    placement.setDestination(0, 0, 1000, 1000);
    placement.update(1920, 1080);
    ASSERT_TRUE(placement.valid);
    EXPECT_EQ(placement.effectiveDestinationRect(), (CanvasRect{0, 0, 1000, 1000}));

    // A field changed behind the setters is not seen: the same size without a change computes
    // nothing.
    placement.destination.width = 500;
    placement.update(1920, 1080);
    EXPECT_EQ(placement.effectiveDestinationRect(), (CanvasRect{0, 0, 1000, 1000}));
    // Another size does.
    placement.update(1280, 720);
    EXPECT_EQ(placement.effectiveDestinationRect(), (CanvasRect{0, 0, 500, 1000}));

    // Setters mark it, also an adjustment of the destination; the base stays as set.
    placement.adjustDestination(10, 20, -100, 50000);
    EXPECT_EQ(placement.baseDestinationRect(), (CanvasRect{0, 0, 1000, 1000}));
    placement.update(1280, 720);
    EXPECT_EQ(placement.effectiveDestinationRect(), (CanvasRect{10, 20, 900, 4076}));
    placement.adjustDestination(0, 0, -990, 0); // width 10, held at 32 in the result
    placement.update(1280, 720);
    EXPECT_EQ(placement.effectiveDestinationRect(), (CanvasRect{0, 0, 32, 1000}));
    // Width held at 0: nothing of it is on the canvas, so the result is not valid.
    placement.adjustDestination(0, 0, -2000, 0);
    EXPECT_EQ(placement.destination.width, 0);
    placement.update(1280, 720);
    EXPECT_FALSE(placement.valid);

    // Disabled, settings other than the filter and the flag mark nothing.
    InputPlacement idle;
    idle.update(1920, 1080);
    idle.setCrop(10, 10, 100, 100);
    EXPECT_FALSE(idle.dirty);
    idle.setScalerFilter(1);
    EXPECT_TRUE(idle.dirty);
}
