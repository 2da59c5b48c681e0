// The pipeline strip of a Varro unit (every tile of its configuration, bound to models holding
// typical values) painted once per repaint as the strip's widgets paint it, and the LUT tile's
// preview rebuilt from a 33-point table over a double-resolution cube, both beside a 16 ms frame:
// goals under 2 ms per strip repaint and under 16 ms per rebuild. And a 2,200-fixture project
// opened through the progress handler, which processes events after every report, beside the same
// open without a reporter: goal under 5 % more.

#include "../commands/FixtureBenchProject.h"

#include "appengine/progress/ZentavoProgressHandler.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "pipeline_tiles/PipelineTiles.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/ColourLut3dData.h"
#include "zentavo_objects/ColourLutColourCorrector.h"
#include "zentavo_objects/StackingTypes.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace pipeline_bench {
namespace {

// Stands in for a live property model with a plain map. A property missing from the map reads as
// an invalid QVariant, so a tile given an empty map is painted from unset values.
class ValueModel : public AbstractPropertyModel
{
public:
    explicit ValueModel(std::map<int, QVariant> values, bool toggle = true) : m_values(std::move(values))
    {
        // The action is a child of the model and is deleted with it; without a toggle the pointer
        // stays null and action() returns null for property 0 too.
        if (toggle) {
            m_toggle = new QAction(this);
            m_toggle->setCheckable(true);
            m_toggle->setChecked(true);
        }
    }

    QVariant value(int property) const override
    {
        const auto found = m_values.find(property);
        return found == m_values.end() ? QVariant() : found->second;
    }
    bool setValue(int property, const QVariant &value) override
    {
        // Stored before the signal goes out, so a slot that reads value() back sees the new value.
        // The signal is emitted even when the value is unchanged.
        m_values[property] = value;
        emit valueChanged(property, value);
        return true;
    }
    QAction *action(int property) override { return property == 0 ? m_toggle : nullptr; }
    QString title() const override { return QStringLiteral("Stage"); }
    void retranslate() override { }
    void refresh() override { }

private:
    std::map<int, QVariant> m_values;
    QAction *m_toggle = nullptr;
};

// Five curves that differ only in their middle point, which rises from 0.4 at index 0 to 0.4 +
// 0.05 x 4 = 0.6 at index 4.
class Curves : public AbstractCurveModel
{
public:
    unsigned curveCount() const override { return 5; }
    CubicSplineCurve curve(unsigned index) const override
    {
        return CubicSplineCurve({{0, 0}, {0.5, 0.4 + 0.05 * index}, {1, 1}});
    }
    // Hues run from 0 to 240 for the five indices, inside the 0 to 359 that fromHsv accepts; an
    // index of 6 would reach 360 and give an invalid colour.
    QColor curveColour(unsigned index) const override { return QColor::fromHsv(int(index) * 60, 255, 255); }
    Qt::PenStyle curvePenStyle(unsigned index) const override { return index == 4 ? Qt::DashLine : Qt::SolidLine; }
};

// Every tile of a Varro strip with its models.
struct VarroStrip
{
    // Builds everything that painting needs, so paint() itself allocates no tiles, models or
    // images. The raw tile list and the images are filled last, once every tile exists.
    VarroStrip()
    {
        QImage preview(192, 108, QImage::Format_RGB32);
        preview.fill(Qt::darkCyan);
        const QVariant member = QVariant::fromValue(StackingMode::Member);
        std::map<int, QVariant> output{{7, 10u}, {13, 59.94}, {23, 2u}, {25, 1}, {26, 2}, {30, 180.0}, {1, member}};
        // Levels repeat in seven steps from 0 to 1: port 0 gives 0, port 3 gives 0.5, port 6 gives
        // 1 and port 7 starts again at 0. With 40 ports the two key ranges end at 0x1027 and
        // 0x2027 and do not overlap.
        for (int port = 0; port < 40; ++port) {
            output[0x1000 + port] = true;
            output[0x2000 + port] = (port % 7) / 6.0;
        }
        for (int trunk = 0; trunk < 4; ++trunk)
            output[0x10000 + trunk] = true;
        // Both video inputs share this one model. It is reached through models.back(), so the loop
        // over the inputs must run before the first add(), which appends another model.
        models.push_back(std::make_unique<ValueModel>(
            std::map<int, QVariant>{{7, true}, {18, QStringLiteral("1080p60")}, {52, 0.4}, {53, 0.8}}));
        inputs.push_back(std::make_unique<VideoInputTile>(VideoInputKey{VideoInputKey::Sdi, 0}, &list));
        inputs.push_back(std::make_unique<VideoInputTile>(VideoInputKey{VideoInputKey::Hdmi, 0}, &list));
        for (auto &input : inputs) {
            input->setModel(models.back().get());
            // Set after the tile is bound, so the preview is announced through valueChanged and
            // not merely present in the initial values.
            models.back()->setValue(54, preview);
        }
        add(std::make_unique<ScalerTile>(&area, &list), {{0, QSize(1920, 1080)}});
        add(std::make_unique<ColourReplaceTile>(&list), {{8, QColor(Qt::red)}, {9, QColor(Qt::blue)}});
        add(std::make_unique<ColourCorrectTile>(&list), {{10, 1u}, {22, 3u}, {7, 1u}});
        auto curvesTile = std::make_unique<ColourCurvesTile>(&list);
        // The curve model has to be attached while the concrete tile type is still at hand; add()
        // takes the tile as a plain PipelineTile.
        curvesTile->setCurveModel(&curves);
        add(std::move(curvesTile), {});
        add(std::make_unique<ColourLutTile>(&list), {{3, 0u}, {4, 1000u}});
        add(std::make_unique<TestPatternTile>(&list, definition), {{5, true}, {8, true}});
        add(std::make_unique<FreezeTile>(&list), {{1, member}, {3, true}});
        add(std::make_unique<BlackoutTile>(&list), {});
        add(std::make_unique<GlobalColourTile>(&list),
            {{4, 1500u}, {6, 1200u}, {21, 65535u}, {22, 50000u}, {23, 40000u}, {24, 65535u}});
        add(std::make_unique<NetworkTile>(&list, definition), output);
        add(std::make_unique<ControlTile>(&list), {{9, true}, {10, true}, {11, true}, {20, member}, {24, 4u}});
        add(std::make_unique<CameraTile>(&list), output);
        add(std::make_unique<FailoverTile>(&list), {{1, true}, {2, 0}, {10, 3u}, {12, 3u}, {14, 2u}, {16, 1u}});
        // Inputs come first, then the owned tiles in the order they were added; this is also the
        // paint order.
        for (auto &input : inputs)
            tiles.push_back(input.get());
        for (auto &tile : owned)
            tiles.push_back(tile.get());
        // One image per tile at the same index, which paint() relies on.
        for (PipelineTile *tile : tiles)
            images.emplace_back(tile->size().toSize(), QImage::Format_ARGB32_Premultiplied);
    }

    // The tile gets a raw pointer to its model. Growth of the models vector moves only the
    // unique_ptrs, so the pointers handed out earlier stay valid.
    void add(std::unique_ptr<PipelineTile> tile, std::map<int, QVariant> values)
    {
        models.push_back(std::make_unique<ValueModel>(std::move(values)));
        tile->setModel(models.back().get());
        owned.push_back(std::move(tile));
    }

    // One repaint of every tile, as the strip's widgets do it.
    void paint()
    {
        for (size_t i = 0; i < tiles.size(); ++i) {
            // Clears the previous repaint, so translucent parts do not build up from one iteration
            // to the next. The painter is created afterwards and ends with each pass of the loop,
            // before its image is touched again.
            images[i].fill(Qt::transparent);
            QPainter painter(&images[i]);
            tiles[i]->paint(&painter);
        }
    }

    // Member order matters: destruction runs in reverse, so the tiles go before the models,
    // curves, area, list and definition they were given pointers to.
    std::shared_ptr<const PlatformDefinition> definition = std::make_shared<VarroPlatformDefinition>();
    PropertyWidgetList list{nullptr};
    CanvasActiveArea area{nullptr};
    Curves curves;
    std::vector<std::unique_ptr<ValueModel>> models;
    std::vector<std::unique_ptr<VideoInputTile>> inputs;
    std::vector<std::unique_ptr<PipelineTile>> owned;
    std::vector<PipelineTile *> tiles;
    std::vector<QImage> images;
};

void BM_PaintVarroPipelineStrip(benchmark::State &state)
{
    VarroStrip strip;
    // With the images absent the tiles would have less to draw and the time would look too good.
    // After the skip the timed loop does not run.
    if (PipelineTile::recessPixmap(96).isNull())
        state.SkipWithError("the tile images are not in the resources");
    for (auto _ : state)
        strip.paint();
    state.counters["tiles"] = double(strip.tiles.size());
    state.counters["goal_ms"] = 2;
}
BENCHMARK(BM_PaintVarroPipelineStrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each iteration covers building the corrector, applying it to the cube and converting the result
// to a pixmap; the table and the cube are prepared once outside the timing.
void BM_ColourLutPreview33PointsAt2x(benchmark::State &state)
{
    auto table = std::make_shared<ColourLut3dData>();
    std::vector<Rgbf> entries;
    constexpr uint32_t size = 33;
    // Red varies fastest, then green, then blue, for 33 x 33 x 33 = 35,937 entries. The table is
    // no identity: at index 16 red gives 1 - 0.5 = 0.5, green 0.5 x 0.9 = 0.45 and blue 0.5 x 0.5
    // = 0.25.
    for (uint32_t b = 0; b < size; ++b)
        for (uint32_t g = 0; g < size; ++g)
            for (uint32_t r = 0; r < size; ++r)
                entries.push_back({1.0f - r / 32.0f, g / 32.0f * 0.9f, b / 32.0f * b / 32.0f});
    table->setEntries(size, std::move(entries));
    // The cube at double resolution: 2 x 64 pixels square, its corners transparent.
    QImage cube(128, 128, QImage::Format_ARGB32_Premultiplied);
    // setPixel stores the value as given, so it must be premultiplied to suit the image format.
    // Coordinates end at 127, which keeps x * 2 and y * 2 at 254 or less. Alpha is 0 where x + y
    // is 0 to 9 or 200 to 209.
    for (int y = 0; y < cube.height(); ++y)
        for (int x = 0; x < cube.width(); ++x)
            cube.setPixel(x, y, qPremultiply(qRgba(x * 2, y * 2, 255 - x, (x + y) % 200 < 10 ? 0 : 255)));
    for (auto _ : state) {
        const ColourLutColourCorrector corrector(table, 0.8f);
        QPixmap preview = QPixmap::fromImage(ColourLutTile::applyLut(cube, corrector));
        benchmark::DoNotOptimize(preview);
    }
    state.counters["pixels"] = cube.width() * cube.height();
    state.counters["goal_ms"] = 16;
}
BENCHMARK(BM_ColourLutPreview33PointsAt2x)->Unit(benchmark::kMillisecond)->UseRealTime();

// The handler lives across all iterations, so its construction is not timed. Apart from the
// reporter the loop must match the one without progress, since the two times are compared.
void BM_OpenProject2200WithProgressHandler(benchmark::State &state)
{
    fixture_bench::FixtureProject project;
    ZentavoProgressHandler handler(QEventLoop::AllEvents, 100);
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied with the clock paused, so each timed attach fills the database from nothing.
        Archive::clearDatabase(project.id);
        state.ResumeTiming();
        project.attach(true, &handler.handler());
    }
    // Checks the last open only, as every iteration clears the objects of the one before. A short
    // count would mean that less work was timed.
    if (Archive::objectCount(FIXTURE_ARRAY_ID, project.id) != 2200)
        state.SkipWithError("the open lost fixtures");
    state.counters["fixtures"] = 2200;
}
BENCHMARK(BM_OpenProject2200WithProgressHandler)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same project, clearing and count check, with attach() given no handler.
void BM_OpenProject2200WithoutProgress(benchmark::State &state)
{
    fixture_bench::FixtureProject project;
    for (auto _ : state) {
        state.PauseTiming();
        Archive::clearDatabase(project.id);
        state.ResumeTiming();
        project.attach(true);
    }
    if (Archive::objectCount(FIXTURE_ARRAY_ID, project.id) != 2200)
        state.SkipWithError("the open lost fixtures");
    state.counters["fixtures"] = 2200;
}
BENCHMARK(BM_OpenProject2200WithoutProgress)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace pipeline_bench
