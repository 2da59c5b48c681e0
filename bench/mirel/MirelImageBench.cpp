// The adjustment image's redraw over 2200 fixtures of 64 x 32 pixels (4 x 2 modules, 22 seams
// each, every fourth seam selected) on a host buffer: one dirty fixture, all of them, and the
// pointer moving a pixel per frame with the transfer's copy of the whole image, beside a plain
// memcpy of the 9.6 MB image. The painter's fill beside memset of the same pixels.

#include "mirel/MirelImage.h"
#include "mirel/MirelImagePainter.h"
#include "mirel/MirelImageRedraw.h"
#include "mirel/MirelVideoInterface.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr quint32 FixtureCount = 2200;
constexpr int FixtureWidth = 64;
constexpr int FixtureHeight = 32;
constexpr int PerRow = 60;

// A wall of 60 fixtures per row, 3840 pixels wide and 37 rows high, with the last row holding 40.
// The video interface is a shared instance, so only one scene may exist at a time: the constructor
// sets up its regions and callbacks and the destructor takes them away.
struct Scene
{
    Scene()
        : buffer(MirelImage::Bytes, 0),
          device(MirelImage::Bytes, 0),
          video(MirelVideoInterface::instance()),
          redraw(video)
    {
        MirelImage::initialise(buffer.data());
        // Regions are cleared first because the shared instance may have been used before this
        // scene.
        video.resetRegions();
        video.setOverflowWriter([](bool) {});
        video.setModuleGridLookup([](quint32) { return MirelVideoInterface::ModuleGrid{4, 2}; });
        video.setImageBuffer(buffer.data());
        MirelImageRedraw::Marks fixtureMarks;
        int n = 0;
        // Three lines of four seams give 12. The outermost lines, rows 0 and 2, set the last flag.
        for (int row = 0; row <= 2; ++row)
            for (int column = 0; column < 4; ++column, ++n)
                fixtureMarks.seams.push_back({false, column, row, n % 4 == 0, false, row == 0 || row == 2});
        // Two rows of five seams give 10 more. The count n runs on from 12, so the selected ones
        // are 0, 4, 8, 12, 16 and 20 of the 22.
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column <= 4; ++column, ++n)
                fixtureMarks.seams.push_back({true, column, row, n % 4 == 0, false, column == 0 || column == 4});
        marks = fixtureMarks;
        for (quint32 id = 0; id < FixtureCount; ++id) {
            quint16 x = 0xFFFF;
            quint16 y = 0xFFFF;
            video.allocateRegion(id, FixtureWidth, FixtureHeight, x, y);
            MirelFixtureShape shape;
            // Fixture 61, for example, stands in column 1 of row 1, at (64, 32).
            const double left = double(id % PerRow) * FixtureWidth;
            const double top = double(id / PerRow) * FixtureHeight;
            shape.size = QSizeF(FixtureWidth, FixtureHeight);
            shape.transform = QTransform::fromTranslate(left, top);
            // A pure translation can always be inverted, so the result needs no check.
            shape.inverse = shape.transform.inverted();
            shape.outline = shape.transform.map(QPolygonF(QRectF(0, 0, FixtureWidth, FixtureHeight)));
            shape.bounds = shape.outline.boundingRect();
            // Both flags start set so that the constructor's own run finds every fixture due for
            // drawing.
            shape.dirty = shape.clear = true;
            shapes[id] = shape;
        }
        state.imageEnabled = true;
        // The wall begins at (0, 0), so this point lies outside every fixture and the pointer
        // plays no part until a benchmark moves it.
        state.cursorPoint = QPointF(-1000, -1000);
        // Stands in for the transfer to a device: the whole image is copied while the image lock
        // is held. The lambda captures this scene, so the connection must not outlive it.
        QObject::connect(&video, &MirelVideoInterface::imageUpdated, [this] {
            const auto lock = video.lockImage();
            std::memcpy(device.data(), buffer.data(), buffer.size());
            ++transfers;
        });
        // The first full redraw happens here, outside the timed loops, which then measure only
        // what they change themselves.
        run();
    }

    ~Scene()
    {
        // Disconnecting comes first, so that nothing the later calls emit can reach the lambda,
        // and the buffer pointer is withdrawn before the vector behind it is freed.
        video.disconnect();
        video.setImageBuffer(nullptr);
        video.resetRegions();
        video.setOverflowWriter(nullptr);
        video.setModuleGridLookup(nullptr);
    }

    void run()
    {
        redraw.redraw(
            state, shapes, [this](quint32) { return marks; }, 1.0);
    }

    std::vector<uchar> buffer;
    std::vector<uchar> device;
    MirelVideoInterface &video;
    // Built from the video reference, so it must stay declared after it.
    MirelImageRedraw redraw;
    MirelImageRedraw::State state;
    std::map<quint32, MirelFixtureShape> shapes;
    MirelImageRedraw::Marks marks;
    int transfers = 0;
};

void BM_RedrawOneDirtyFixture(benchmark::State &bench)
{
    Scene scene;
    quint32 id = 0;
    for (auto _ : bench) {
        MirelFixtureShape &shape = scene.shapes[id];
        shape.dirty = shape.clear = true;
        scene.run();
        // A step of 97 is one row and 37 columns on. It shares no factor with 2200, so every
        // fixture has its turn before one repeats.
        id = (id + 97) % FixtureCount;
    }
    // As a rate, the count is divided by the measured time and reported as transfers per second.
    bench.counters["transfers"] = benchmark::Counter(scene.transfers, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedrawOneDirtyFixture)->Unit(benchmark::kMillisecond);

void BM_RedrawAllFixtures(benchmark::State &bench)
{
    Scene scene;
    for (auto _ : bench) {
        // The previous run may have used up the flags, so they are set again each time; this small
        // loop is part of the measured time.
        for (auto &entry : scene.shapes)
            entry.second.dirty = entry.second.clear = true;
        scene.run();
    }
}
BENCHMARK(BM_RedrawAllFixtures)->Unit(benchmark::kMillisecond);

// One frame of a pointer moving at 60 Hz: its redraw and the transfer of the whole image.
void BM_PointerFrame(benchmark::State &bench)
{
    Scene scene;
    double x = 10;
    for (auto _ : bench) {
        // A height of 40 runs through the second row of fixtures, which spans 32 to 64. No fixture
        // is marked dirty here, so the work comes from the pointer's move alone.
        scene.state.cursorPoint = QPointF(x, 40);
        // x climbs from 10 to 3001 and starts over, staying on the wall and entering another
        // fixture every 64 pixels.
        x = x > 3000 ? 10 : x + 1;
        scene.run();
    }
    bench.counters["transfers"] = benchmark::Counter(scene.transfers, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PointerFrame)->Unit(benchmark::kMillisecond);

void BM_ImageMemcpy(benchmark::State &bench)
{
    std::vector<uchar> source(MirelImage::Bytes, 1);
    std::vector<uchar> target(MirelImage::Bytes, 0);
    for (auto _ : bench) {
        std::memcpy(target.data(), source.data(), source.size());
        // Makes the compiler treat the written memory as read, so that it cannot drop the copy.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ImageMemcpy)->Unit(benchmark::kMillisecond);

void BM_PainterFill(benchmark::State &bench)
{
    std::vector<uchar> buffer(MirelImage::Bytes, 0);
    MirelImage::initialise(buffer.data());
    MirelImagePainter painter(buffer.data());
    int colour = 0;
    for (auto _ : bench) {
        // The increment comes before the mask, so the colours run 1, 2, 3, 0 and each fill differs
        // from the one before.
        painter.setColour(++colour & 3);
        painter.fill();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PainterFill)->Unit(benchmark::kMillisecond);

void BM_ImageMemset(benchmark::State &bench)
{
    std::vector<uchar> buffer(MirelImage::Bytes, 0);
    int colour = 0;
    for (auto _ : bench) {
        // Starts behind the bytes that precede the pixels and writes one byte per pixel, with the
        // same run of values as the painter's fill, so the two times can be compared.
        std::memset(buffer.data() + MirelImage::PixelOffset, ++colour & 3, MirelImage::Width * MirelImage::Height);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ImageMemset)->Unit(benchmark::kMillisecond);

} // namespace
